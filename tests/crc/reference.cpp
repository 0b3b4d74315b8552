#include "reference.h"

#include <array>
#include <random>

namespace {

constexpr uint32_t kGenerator = 0xC050A963u;
// The sweeps add this many bytes to their buffers, so the longest input still fits at the largest
// offset, 15.
constexpr size_t kAlignments = 16;

::testing::AssertionResult Differs(size_t alignment, size_t length, uint32_t start,
                                   uint32_t expected, uint32_t actual) {
    return ::testing::AssertionFailure()
           << "alignment " << alignment << ", length " << length << ", start 0x" << std::hex
           << start << ": expected 0x" << expected << ", got 0x" << actual;
}

}  // namespace

uint32_t ReferenceCrc(uint32_t crc, const unsigned char* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        uint32_t d = data[i];
        for (int step = 0; step < 8; ++step) {
            const uint32_t bit = (crc ^ d) & 1u;
            crc >>= 1;
            // 0u - bit is all ones for 1 and zero for 0, so the generator goes in only when a one
            // was shifted out. From register 0, byte 0x80 does this on the eighth step alone and
            // leaves 0xC050A963.
            crc ^= kGenerator & (0u - bit);
            d >>= 1;
        }
    }
    return crc;
}

namespace {

// Eight of the definition's steps at once. With the data byte added to the
// register, the steps see only the register: its low byte decides every
// generator they add, and the rest of it only moves down. So the register
// after a byte is the table's entry for that low byte, which the
// definition itself computes once, plus the rest moved down a byte. The
// random sweeps feed megabytes, a bit at a time too slow for them.
uint32_t ReferenceCrcByBytes(uint32_t crc, const unsigned char* data, size_t length) {
    static const std::array<uint32_t, 256> after_low_byte = [] {
        std::array<uint32_t, 256> table{};
        const unsigned char zero = 0;
        for (uint32_t low = 0; low < 256; ++low) table[low] = ReferenceCrc(low, &zero, 1);
        return table;
    }();
    for (size_t i = 0; i < length; ++i) crc = (crc >> 8) ^ after_low_byte[(crc ^ data[i]) & 0xFFu];
    return crc;
}

}  // namespace

std::vector<unsigned char> RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(count);
    for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
    return bytes;
}

// The register after each prefix comes from the one before, so one pass of
// the definition serves every length.
::testing::AssertionResult MatchesAtEveryLengthAndAlignment(const CrcEngine& engine,
                                                            size_t max_length, uint32_t seed) {
    const std::vector<unsigned char> buffer = RandomBytes(kAlignments + max_length, seed);
    std::mt19937 random(seed);
    for (size_t alignment = 0; alignment < kAlignments; ++alignment) {
        const unsigned char* data = buffer.data() + alignment;
        const uint32_t start = random();
        uint32_t expected = start;
        for (size_t length = 0; length <= max_length; ++length) {
            const uint32_t actual = engine(start, data, length);
            // At length 0 expected is still start, so an engine must return its start unchanged
            // when given no bytes.
            if (actual != expected) return Differs(alignment, length, start, expected, actual);
            if (length < max_length) expected = ReferenceCrc(expected, data + length, 1);
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult MatchesFromRandomStarts(const CrcEngine& engine, size_t max_length,
                                                   int count, uint32_t seed) {
    const std::vector<unsigned char> buffer = RandomBytes(kAlignments + max_length, seed);
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        const uint32_t start = random();
        const size_t alignment = random() % kAlignments;
        const size_t length = random() % (max_length + 1);
        const unsigned char* data = buffer.data() + alignment;
        const uint32_t expected = ReferenceCrcByBytes(start, data, length);
        const uint32_t actual = engine(start, data, length);
        if (actual != expected) return Differs(alignment, length, start, expected, actual);
    }
    return ::testing::AssertionSuccess();
}
