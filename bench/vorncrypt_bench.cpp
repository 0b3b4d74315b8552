// The library's exported operations, called through the shared library as
// a host calls them, and the internal primitives that decide their cost.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "numbers.h"
#include "vorncrypt.h"

namespace {

// A fixed scalar below 2^240 < n, drawn from a seeded generator.
BigNumber Scalar(uint64_t seed) {
    std::mt19937_64 random(seed);
    BigNumber k{};
    // Word 0 holds the count of words in use, and the value follows from word 1, lowest first.
    k.word[0] = 15;
    for (int i = 1; i <= 15; ++i) k.word[i] = static_cast<uint16_t>(random());
    // Keeps word 15 from being zero, so the count of 15 is exact and the scalar lies in 2^239 ..
    // 2^240 - 1.
    k.word[15] |= 0x8000;
    return k;
}

// Inputs shared by the benchmarks. The members get their defaults in order of declaration before
// the constructor's body calls the library to fill the rest.
struct Keys {
    BigNumber private_key = Scalar(1);
    BigNumber one_time = Scalar(2);
    BigNumber value = FromUint32(0x3D2C613F);
    BigNumber public_key{};
    NumberPair pair{};
    BigNumber message{};
    std::string pair_text;

    // The order is needed: the library is started first, the public key must exist before a secret
    // is encoded to it, and the pair must be signed before it is formatted as text.
    Keys() {
        VornCrypt_Init();
        VornCrypt_MakePublicKey(&public_key, &private_key);
        VornCrypt_Sign(&private_key, &one_time, &value, &pair);
        BigNumber e = Scalar(3);
        VornCrypt_EncodeSecret(&public_key, &message, &e);
        pair_text = FormatPairText(pair);
    }
};

// Built on first use and then shared, so a benchmark works whichever others are selected, and the
// setup stays outside its loop.
const Keys& TheKeys() {
    static const Keys keys;
    return keys;
}

void DoCRCDataThroughput(benchmark::State& state) {
    std::vector<unsigned char> data(64 * 1024);
    std::mt19937 random(4);
    for (auto& byte : data) byte = static_cast<unsigned char>(random());
    for (auto _ : state) {
        // DoCRCData updates the checksum through the pointer, so it is reset on each pass to start
        // every run from the same state.
        uint32_t crc = 0xFFFFFFFF;
        DoCRCData(data.data(), &crc, static_cast<int32_t>(data.size()));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(DoCRCDataThroughput)->Name("VornCrypt/DoCRCData/64KiB");

void UserCrc(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(CalcUserCRC("  Ada   LOVELACE "));
}
BENCHMARK(UserCrc)->Name("VornCrypt/CalcUserCRC");

void ReadPairText(benchmark::State& state) {
    const Keys& keys = TheKeys();
    NumberPair pair;
    // The text was formatted from a real signature in Keys, so the timing is that of reading
    // well-formed input.
    for (auto _ : state) benchmark::DoNotOptimize(AssembleKeys(&pair, keys.pair_text.c_str()));
}
BENCHMARK(ReadPairText)->Name("VornCrypt/AssembleKeys");

void MakePublicKey(benchmark::State& state) {
    const Keys& keys = TheKeys();
    BigNumber public_key;
    for (auto _ : state) {
        VornCrypt_MakePublicKey(&public_key, &keys.private_key);
        benchmark::DoNotOptimize(public_key);
    }
}
BENCHMARK(MakePublicKey)->Name("VornCrypt/MakePublicKey");

void Sign(benchmark::State& state) {
    const Keys& keys = TheKeys();
    NumberPair pair;
    for (auto _ : state) {
        VornCrypt_Sign(&keys.private_key, &keys.one_time, &keys.value, &pair);
        benchmark::DoNotOptimize(pair);
    }
}
BENCHMARK(Sign)->Name("VornCrypt/Sign");

void Verify(benchmark::State& state) {
    const Keys& keys = TheKeys();
    for (auto _ : state) {
        // Only 1 counts as verified; the pair was made in Keys from the matching private key and
        // value.
        if (VornCrypt_Verify(&keys.public_key, &keys.value, &keys.pair) != 1) {
            state.SkipWithError("signature did not verify");
        }
    }
}
BENCHMARK(Verify)->Name("VornCrypt/Verify");

void DecodePublic(benchmark::State& state) {
    const Keys& keys = TheKeys();
    BigNumber value;
    for (auto _ : state) {
        // Uses the same pair as Verify, but the value is an output here and not something to check
        // against.
        VornCrypt_DecodePublic(&keys.public_key, &value, &keys.pair);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(DecodePublic)->Name("VornCrypt/DecodePublic");

void EncodeSecret(benchmark::State& state) {
    const Keys& keys = TheKeys();
    const BigNumber e = Scalar(5);
    BigNumber message;
    for (auto _ : state) {
        // The call writes to its third argument, so each pass starts from a fresh copy of e;
        // otherwise one pass's output would be the next one's secret.
        BigNumber shared = e;
        VornCrypt_EncodeSecret(&keys.public_key, &message, &shared);
        benchmark::DoNotOptimize(shared);
    }
}
BENCHMARK(EncodeSecret)->Name("VornCrypt/EncodeSecret");

void DecodeSecret(benchmark::State& state) {
    const Keys& keys = TheKeys();
    BigNumber shared;
    for (auto _ : state) {
        // The message was encoded in Keys to the public key that belongs to this private key.
        VornCrypt_DecodeSecret(&keys.private_key, &keys.message, &shared);
        benchmark::DoNotOptimize(shared);
    }
}
BENCHMARK(DecodeSecret)->Name("VornCrypt/DecodeSecret");

void InitAndQuit(benchmark::State& state) {
    for (auto _ : state) {
        // Quitting first leaves the library initialised at the end of each pass, ready for later
        // benchmarks. The reported time covers both calls.
        VornCrypt_Quit();
        benchmark::DoNotOptimize(VornCrypt_Init());
    }
}
BENCHMARK(InitAndQuit)->Name("VornCrypt/Init");

}  // namespace
