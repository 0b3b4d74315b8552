// The library's feeders against the definition: values go in least
// significant byte first, strings with their terminator, and a missing
// checksum or a length below one feeds nothing.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "crc/crc.h"
#include "reference.h"

namespace {

using namespace vorncrypt;

TEST(CrcFeeders, ValuesMatchTheDefinition) {
    std::mt19937 random(5);
    for (int i = 0; i < 3000; ++i) {
        const uint32_t value = random();
        const uint32_t start = random();
        const unsigned char bytes[4] = {
            static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
        // Each feeder updates its argument in place, so each gets its own copy of the start.
        uint32_t crc8 = start, crc16 = start, crc32 = start;
        DoCRC8(value, &crc8);
        DoCRC16(value, &crc16);
        DoCRC32(value, &crc32);
        EXPECT_EQ(crc8, ReferenceCrc(start, bytes, 1));
        EXPECT_EQ(crc16, ReferenceCrc(start, bytes, 2));
        EXPECT_EQ(crc32, ReferenceCrc(start, bytes, 4));
    }
}

TEST(CrcFeeders, StringsMatchTheDefinitionWithTheirTerminator) {
    std::mt19937 random(6);
    std::string text;
    for (int length = 0; length < 300; ++length) {
        const uint32_t start = random();
        uint32_t crc = start;
        DoCRCString(text.c_str(), &crc);
        // The size plus one takes in the zero that c_str() guarantees. In the first round the text
        // is empty and that single zero byte is all that is fed.
        EXPECT_EQ(crc, ReferenceCrc(start, reinterpret_cast<const unsigned char*>(text.c_str()),
                                    text.size() + 1))
            << "length " << length;
        // Added after the check, so the text is exactly length characters long when compared. Zero
        // is left out because DoCRCString would stop there while the reference went on.
        text.push_back(static_cast<char>(1 + random() % 255));
    }
}

TEST(CrcFeeders, NothingToFeedLeavesTheChecksum) {
    const unsigned char data[4] = {1, 2, 3, 4};
    // The negative lengths would turn into huge counts if they were converted to an unsigned size
    // before being checked.
    for (int32_t length : {0, -1, -64, INT32_MIN}) {
        uint32_t crc = 0x12345678;
        DoCRCData(data, &crc, length);
        EXPECT_EQ(crc, 0x12345678u) << length;
        // With nothing to feed, the data pointer must not be read, so null is acceptable here.
        DoCRCData(nullptr, &crc, length);
        EXPECT_EQ(crc, 0x12345678u) << length;
    }
}

// Nothing is read either: these data pointers lead nowhere.
TEST(CrcFeeders, NullChecksumDoesNothing) {
    DoCRC8(1, nullptr);
    DoCRC16(1, nullptr);
    DoCRC32(1, nullptr);
    DoCRCString(nullptr, nullptr);
    // The length is positive, so only the null checksum can keep this call from reading the null
    // data.
    DoCRCData(nullptr, nullptr, 1 << 20);
}

}  // namespace
