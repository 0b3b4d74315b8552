// The checksum and cooking families, called through the loaded library by
// name (the DLL under wine too), with every VornCrypt_ twin held to its
// unprefixed original and DoCRCData to the bit-serial definition.
#include <cstring>
#include <random>
#include <string>

#include "loaded_library.h"
#include "reference.h"

namespace {

using ChecksumHost = LoadedLibrary;

uint32_t StringCrc(decltype(&DoCRCString) f, const char* text, uint32_t start) {
    uint32_t crc = start;
    f(text, &crc);
    return crc;
}

uint32_t DataCrc(decltype(&DoCRCData) f, const void* data, int32_t length, uint32_t start) {
    uint32_t crc = start;
    f(data, &crc, length);
    return crc;
}

// DoCRC16 and DoCRC32 go through here too, which compiles only because they share DoCRC8's
// signature.
uint32_t ValueCrc(decltype(&DoCRC8) f, uint32_t value, uint32_t start) {
    uint32_t crc = start;
    f(value, &crc);
    return crc;
}

TEST_F(ChecksumHost, KnownVectors) {
    for (const char* prefix : {"", "VornCrypt_"}) {
        SCOPED_TRACE(prefix);
        const std::string p = prefix;
        auto crc8 = Get<decltype(&DoCRC8)>((p + "DoCRC8").c_str());
        auto string = Get<decltype(&DoCRCString)>((p + "DoCRCString").c_str());
        auto data = Get<decltype(&DoCRCData)>((p + "DoCRCData").c_str());
        // Stops the test before a name that was not found is called through a null pointer.
        ASSERT_TRUE(crc8 && string && data);

        // Differs from the DataCrc result for the same three letters because the string call also
        // feeds the terminating zero. For the same reason the empty string below still moves the
        // register, from 0xFFFFFFFF to 0x0D7A543B.
        EXPECT_EQ(StringCrc(string, "abc", 0xFFFFFFFF), 0x4DFC7F47u);
        EXPECT_EQ(StringCrc(string, "", 0xFFFFFFFF), 0x0D7A543Bu);
        EXPECT_EQ(DataCrc(data, "abc", 3, 0xFFFFFFFF), 0xC9D36CC2u);
        EXPECT_EQ(DataCrc(data, "123456789", 9, 0xFFFFFFFF), 0x5DC27803u);
        // A length of zero or less must hand back the start value, even with readable data behind
        // the pointer.
        EXPECT_EQ(DataCrc(data, "abc", 0, 0x12345678), 0x12345678u);
        EXPECT_EQ(DataCrc(data, "abc", -5, 0x12345678), 0x12345678u);
        EXPECT_EQ(ValueCrc(crc8, 0, 0), 0u);
        // One XOR, on the last of the eight steps.
        EXPECT_EQ(ValueCrc(crc8, 0x80, 0), 0xC050A963u);
    }
}

TEST_F(ChecksumHost, WideValuesFeedTheirBytesLeastSignificantFirst) {
    auto crc8 = VORNCRYPT_GET(DoCRC8);
    auto crc16 = VORNCRYPT_GET(DoCRC16);
    auto crc32 = VORNCRYPT_GET(DoCRC32);
    auto data = VORNCRYPT_GET(DoCRCData);
    std::mt19937 random(8);
    for (int i = 0; i < 500; ++i) {
        const uint32_t value = random();
        const uint32_t start = random();
        // Built with shifts, so the order does not depend on the host: 0x11223344 gives 44 33 22
        // 11. DoCRC16 must then match the first two bytes and DoCRC8 the first one, although both
        // are passed the whole random value, so its upper bits must not count.
        const unsigned char bytes[4] = {
            static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
        EXPECT_EQ(ValueCrc(crc32, value, start), DataCrc(data, bytes, 4, start));
        EXPECT_EQ(ValueCrc(crc16, value, start), DataCrc(data, bytes, 2, start));
        EXPECT_EQ(ValueCrc(crc8, value, start), DataCrc(data, bytes, 1, start));
    }
}

TEST_F(ChecksumHost, NullChecksumPointerIsIgnored) {
    char buffer[] = "abc";
    VORNCRYPT_GET(DoCRC8)(1, nullptr);
    VORNCRYPT_GET(DoCRC16)(1, nullptr);
    VORNCRYPT_GET(DoCRC32)(1, nullptr);
    VORNCRYPT_GET(DoCRCString)(buffer, nullptr);
    VORNCRYPT_GET(DoCRCData)(buffer, nullptr, 3);
    EXPECT_STREQ(buffer, "abc");
}

TEST_F(ChecksumHost, TwinsAgreeOnRandomInput) {
    std::mt19937 random(2);
    std::string text;
    for (int i = 0; i < 300; ++i) {
        const uint32_t value = random();
        const uint32_t start = random();
        // Values 1 to 255 only: a zero byte would end the text early for the calls that take a C
        // string. One character is added each round, so lengths 1 to 300 are covered.
        text.push_back(static_cast<char>(1 + random() % 255));
        const auto length = static_cast<int32_t>(text.size());
        EXPECT_EQ(ValueCrc(VORNCRYPT_GET(DoCRC8), value, start),
                  ValueCrc(VORNCRYPT_GET(VornCrypt_DoCRC8), value, start));
        EXPECT_EQ(ValueCrc(VORNCRYPT_GET(DoCRC16), value, start),
                  ValueCrc(VORNCRYPT_GET(VornCrypt_DoCRC16), value, start));
        EXPECT_EQ(ValueCrc(VORNCRYPT_GET(DoCRC32), value, start),
                  ValueCrc(VORNCRYPT_GET(VornCrypt_DoCRC32), value, start));
        EXPECT_EQ(StringCrc(VORNCRYPT_GET(DoCRCString), text.c_str(), start),
                  StringCrc(VORNCRYPT_GET(VornCrypt_DoCRCString), text.c_str(), start));
        EXPECT_EQ(DataCrc(VORNCRYPT_GET(DoCRCData), text.data(), length, start),
                  DataCrc(VORNCRYPT_GET(VornCrypt_DoCRCData), text.data(), length, start));
        EXPECT_EQ(VORNCRYPT_GET(CalcUserCRC)(text.c_str()),
                  VORNCRYPT_GET(VornCrypt_CalcUserCRC)(text.c_str()));

        // At most 119, so the output fits the 128-byte buffers even when the text is longer, and
        // sizes that cut the text short come up as well.
        const int32_t size = static_cast<int32_t>(random() % 120);
        char cooked[128];
        char cooked_twin[128];
        std::memset(cooked, 'x', sizeof cooked);
        std::memset(cooked_twin, 'x', sizeof cooked_twin);
        VORNCRYPT_GET(CookText)(cooked, text.c_str(), size);
        VORNCRYPT_GET(VornCrypt_CookText)(cooked_twin, text.c_str(), size);
        // Compares the whole buffers, not just the strings. Both start out filled with 'x', so a
        // byte that only one twin writes past its terminator shows up, and a size of 0 compares
        // equal when neither writes.
        EXPECT_EQ(0, std::memcmp(cooked, cooked_twin, sizeof cooked));
    }
}

// Needs a size of at least 1 and at most 256: the result is read up to its terminator, and a
// smaller size writes none, which would send the read past the end of out.
std::string Cook(decltype(&CookText) f, const char* source, int32_t size) {
    char out[256];
    std::memset(out, '#', sizeof out);
    f(out, source, size);
    return out;
}

TEST_F(ChecksumHost, CookingVectors) {
    auto text = VORNCRYPT_GET(CookText);
    auto key = VORNCRYPT_GET(CookKey);
    // size counts the terminator, and dropped characters use up none of it: "a b c d" with size 4
    // gives "abc", not "a b" cut down to "ab". Size 1 leaves room for the terminator alone.
    struct Case {
        const char* source;
        int32_t size;
        const char* as_text;
        const char* as_key;
    } const cases[] = {
        {"A B  C", 80, "abc", "abc"},
        {"abc", 80, "abc", "abc"},
        {"a b c d", 4, "abc", "abc"},
        {"anything", 1, "", ""},
        {"", 80, "", ""},
        {"     ", 80, "", ""},
        {"\t-\xE9", 80, "\t-\xE9", ""},
        {"12-AB:cd Ef 9z", 80, "12-ab:cdef9z", "12abcdef9"},
        {"xyz", 80, "xyz", ""},
        {"XYZ", 2, "x", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cook(text, c.source, c.size), c.as_text) << c.source << " size " << c.size;
        EXPECT_EQ(Cook(key, c.source, c.size), c.as_key) << c.source << " size " << c.size;
    }
}

TEST_F(ChecksumHost, SizeBelowOneWritesNothing) {
    for (auto cook : {VORNCRYPT_GET(CookText), VORNCRYPT_GET(CookKey)}) {
        // INT32_MIN catches a filter that subtracts one for the terminator before it checks the
        // size, since that subtraction overflows.
        for (int32_t size : {0, -1, -1000, INT32_MIN}) {
            char out[8];
            std::memset(out, '#', sizeof out);
            cook(out, "abcdef", size);
            // Built with an explicit length, because out holds no terminator when nothing was
            // written.
            EXPECT_EQ(std::string(out, sizeof out), std::string(8, '#')) << size;
        }
    }
}

TEST_F(ChecksumHost, UserChecksum) {
    auto user = VORNCRYPT_GET(CalcUserCRC);
    // Cooks to "abc", so the result is the KnownVectors value of DoCRCString for "abc" from
    // 0xFFFFFFFF. Four spaces likewise cook down to the empty string's value.
    EXPECT_EQ(user("A B  C"), 0x4DFC7F47u);
    EXPECT_EQ(user("abc"), 0x4DFC7F47u);
    EXPECT_EQ(user(""), 0x0D7A543Bu);
    EXPECT_EQ(user("    "), 0x0D7A543Bu);
    // Only the first 79 cooked characters count.
    EXPECT_EQ(user(std::string(100, 'q').c_str()), user(std::string(79, 'q').c_str()));
    // Pins the limit from below: if only 78 characters counted, these two would be equal, while
    // the check above would fail if 80 did.
    EXPECT_NE(user(std::string(78, 'q').c_str()), user(std::string(79, 'q').c_str()));
}

class ExportedCrc : public LoadedLibrary, public ::testing::WithParamInterface<const char*> {
protected:
    // Adapts the export to the shape the shared sweeps call. The lambda's crc is its own copy, so
    // the export can update it in place without touching the sweep's start value.
    CrcEngine Exported() const {
        const auto f = Get<decltype(&DoCRCData)>(GetParam());
        EXPECT_NE(f, nullptr) << GetParam();
        return [f](uint32_t crc, const unsigned char* data, size_t length) {
            f(data, &crc, static_cast<int32_t>(length));
            return crc;
        };
    }
};

TEST_P(ExportedCrc, MatchesTheDefinitionAtEveryLengthAndAlignment) {
    EXPECT_TRUE(MatchesAtEveryLengthAndAlignment(Exported(), 2100, 11));
}

TEST_P(ExportedCrc, MatchesTheDefinitionFromRandomStarts) {
    // Lengths reach 262144 bytes, far beyond the sweep above, so only 100 cases are drawn: the
    // definition takes eight steps for each byte.
    EXPECT_TRUE(MatchesFromRandomStarts(Exported(), 1 << 18, 100, 12));
}

INSTANTIATE_TEST_SUITE_P(Library, ExportedCrc,
                         ::testing::Values("DoCRCData", "VornCrypt_DoCRCData"));

}  // namespace
