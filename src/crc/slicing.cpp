// The portable engine. The tables are constants computed by the compiler,
// so the checksum needs no set-up and works before VornCrypt_Init.
#include "crc/crc.h"
#include "crc/engines.h"

namespace vorncrypt {
namespace {

constexpr int kSlices = 16;

// entry[s][b]: the register after the byte b and then s zero bytes, from a
// register of zero. The s zero bytes are the distance from b to the end of
// a sixteen-byte step.
struct SliceTables {
    uint32_t entry[kSlices][256];
};

// The definition itself: eight single-bit steps.
constexpr uint32_t ByteRemainder(uint32_t byte) {
    uint32_t c = byte;
    for (int step = 0; step < 8; ++step) c = (c >> 1) ^ (kCrcGenerator & (0u - (c & 1u)));
    return c;
}

constexpr SliceTables BuildSliceTables() {
    SliceTables t{};
    for (uint32_t b = 0; b < 256; ++b) t.entry[0][b] = ByteRemainder(b);
    for (int s = 1; s < kSlices; ++s) {
        for (uint32_t b = 0; b < 256; ++b) {
            const uint32_t previous = t.entry[s - 1][b];
            t.entry[s][b] = (previous >> 8) ^ t.entry[0][previous & 0xFFu];
        }
    }
    return t;
}

constexpr SliceTables kTables = BuildSliceTables();

uint32_t Entry(int slice, uint32_t byte) { return kTables.entry[slice][byte & 0xFFu]; }

// The register meets the first four bytes of a step; every byte then
// contributes on its own, moved on by the bytes that follow it.
uint32_t SixteenBytes(uint32_t crc, const unsigned char* p) {
    const uint32_t first =
        crc ^ (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
    return Entry(15, first) ^ Entry(14, first >> 8) ^ Entry(13, first >> 16) ^
           Entry(12, first >> 24) ^ Entry(11, p[4]) ^ Entry(10, p[5]) ^ Entry(9, p[6]) ^
           Entry(8, p[7]) ^ Entry(7, p[8]) ^ Entry(6, p[9]) ^ Entry(5, p[10]) ^ Entry(4, p[11]) ^
           Entry(3, p[12]) ^ Entry(2, p[13]) ^ Entry(1, p[14]) ^ Entry(0, p[15]);
}

}  // namespace

uint32_t CrcBySlicing(uint32_t crc, const unsigned char* data, size_t length) {
    for (; length >= kSlices; length -= kSlices, data += kSlices) crc = SixteenBytes(crc, data);
    for (; length != 0; --length) crc = (crc >> 8) ^ Entry(0, crc ^ *data++);
    return crc;
}

}  // namespace vorncrypt
