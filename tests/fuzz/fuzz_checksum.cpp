// Arbitrary bytes into every way the checksum is fed, each held to the
// bit-serial definition: the slicing and folding engines and both DoCRCData
// exports at every alignment 0 .. 15, the data fed in two pieces split
// where the input says, DoCRC8/16/32 on the bytes taken as values (with
// the bits above each value set to the bytes that follow, which must not
// count), and DoCRCString on the text up to the first NUL.
// The first four bytes are the start value and the fifth picks the split;
// the rest is the data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "crc/engines.h"
#include "crc/reference.h"
#include "vorncrypt.h"

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

// Each engine and export on the data at this alignment, in a block that
// ends where the data does, so that the sanitizer sees any read past it.
void CheckAligned(uint32_t start, const unsigned char* data, size_t length, size_t alignment,
                  uint32_t expected) {
    void* block = nullptr;
    if (posix_memalign(&block, 16, alignment + length + (length == 0)) != 0) std::abort();
    unsigned char* copy = static_cast<unsigned char*>(block) + alignment;
    std::memcpy(copy, data, length);
    Require(vorncrypt::CrcBySlicing(start, copy, length) == expected);
    if (vorncrypt::CpuCanFoldCrc())
        Require(vorncrypt::CrcByFolding(start, copy, length) == expected);
    for (auto* feed : {DoCRCData, VornCrypt_DoCRCData}) {
        uint32_t crc = start;
        feed(copy, &crc, static_cast<int32_t>(length));
        Require(crc == expected);
    }
    std::free(block);
}

uint32_t Value(const unsigned char* data, size_t available) {
    uint32_t value = 0;
    std::memcpy(&value, data, available < 4 ? available : 4);
    return value;
}

// Values of width bytes fed one by one; the bits above them are noise.
void CheckValues(void (*feed)(uint32_t, uint32_t*), size_t width, uint32_t start,
                 const unsigned char* data, size_t length) {
    uint32_t crc = start;
    size_t fed = 0;
    for (; fed + width <= length; fed += width) feed(Value(data + fed, length - fed), &crc);
    Require(crc == ReferenceCrc(start, data, fed));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size < 5) return 0;
    uint32_t start;
    std::memcpy(&start, input, sizeof start);
    const size_t split_at = input[4];
    const unsigned char* data = input + 5;
    const size_t length = size - 5;
    const uint32_t expected = ReferenceCrc(start, data, length);

    for (size_t alignment = 0; alignment < 16; ++alignment) {
        CheckAligned(start, data, length, alignment, expected);
    }

    const size_t first = split_at * length / 255;
    for (auto* feed : {DoCRCData, VornCrypt_DoCRCData}) {
        uint32_t crc = start;
        feed(data, &crc, static_cast<int32_t>(first));
        feed(data + first, &crc, static_cast<int32_t>(length - first));
        Require(crc == expected);
    }

    CheckValues(DoCRC8, 1, start, data, length);
    CheckValues(VornCrypt_DoCRC8, 1, start, data, length);
    CheckValues(DoCRC16, 2, start, data, length);
    CheckValues(VornCrypt_DoCRC16, 2, start, data, length);
    CheckValues(DoCRC32, 4, start, data, length);
    CheckValues(VornCrypt_DoCRC32, 4, start, data, length);

    const char* chars = reinterpret_cast<const char*>(data);
    const std::string text(chars, strnlen(chars, length));
    for (auto* feed : {DoCRCString, VornCrypt_DoCRCString}) {
        uint32_t crc = start;
        feed(text.c_str(), &crc);
        Require(crc == ReferenceCrc(start, reinterpret_cast<const unsigned char*>(text.c_str()),
                                    text.size() + 1));
    }
    return 0;
}
