// The checksum's portable engine alone, as DoCRCData runs it where the
// processor cannot fold, on the same 64 KiB as the exported benchmark.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "crc/engines.h"

namespace {

void CrcBySlicingThroughput(benchmark::State& state) {
    std::vector<unsigned char> data(64 * 1024);
    std::mt19937 random(4);
    for (auto& byte : data) byte = static_cast<unsigned char>(random());
    for (auto _ : state) {
        benchmark::DoNotOptimize(vorncrypt::CrcBySlicing(0xFFFFFFFF, data.data(), data.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(CrcBySlicingThroughput)->Name("Primitives/CrcBySlicing/64KiB");

}  // namespace
