// What each of the 256 byte values becomes in the two cooking filters,
// through the exports: CookText drops the space, lowers A-Z and keeps every
// other byte; CookKey keeps only 0-9, a-f and A-F, lowered. The letters are
// spelled out rather than taken as ranges, so that an edge of a range that
// is off by one shows.
#include <cstring>
#include <string>

#include "loaded_library.h"

namespace {

constexpr char kUpper[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kLower[] = "abcdefghijklmnopqrstuvwxyz";
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kUpperHexDigits[] = "ABCDEF";

// Where c stands in letters, or -1; c = 0 is no letter.
int IndexIn(const char* letters, unsigned char c) {
    const char* at = c == 0 ? nullptr : std::strchr(letters, c);
    return at == nullptr ? -1 : static_cast<int>(at - letters);
}

std::string CookedText(unsigned char c) {
    if (c == ' ') return "";
    const int upper = IndexIn(kUpper, c);
    return std::string(1, upper >= 0 ? kLower[upper] : static_cast<char>(c));
}

std::string CookedKey(unsigned char c) {
    if (IndexIn(kHexDigits, c) >= 0) return std::string(1, static_cast<char>(c));
    const int upper = IndexIn(kUpperHexDigits, c);
    return upper >= 0 ? std::string(1, kHexDigits[10 + upper]) : "";
}

// Every non-zero byte once, in ascending order.
std::string EveryByte() {
    std::string text;
    for (int c = 1; c < 256; ++c) text.push_back(static_cast<char>(c));
    return text;
}

using CookFunction = decltype(&CookText);

std::string Cooked(CookFunction cook, const std::string& text) {
    char out[512];
    std::memset(out, 0x7F, sizeof out);
    cook(out, text.c_str(), static_cast<int32_t>(sizeof out));
    return std::string(out);
}

struct Filter {
    const char* name;
    std::string (*expected)(unsigned char);
};

void PrintTo(const Filter& filter, std::ostream* out) { *out << filter.name; }

class CookingLetters : public LoadedLibrary, public ::testing::WithParamInterface<Filter> {};

TEST_P(CookingLetters, EveryByteAloneAndAllInARow) {
    const auto cook = reinterpret_cast<CookFunction>(HostSymbol(handle_, GetParam().name));
    ASSERT_NE(cook, nullptr);
    std::string all;
    for (int c = 1; c < 256; ++c) {
        const std::string expected = GetParam().expected(static_cast<unsigned char>(c));
        EXPECT_EQ(Cooked(cook, std::string(1, static_cast<char>(c))), expected) << "byte " << c;
        all += expected;
    }
    EXPECT_EQ(Cooked(cook, EveryByte()), all);
    EXPECT_EQ(Cooked(cook, ""), "");
}

INSTANTIATE_TEST_SUITE_P(Exports, CookingLetters,
                         ::testing::Values(Filter{"CookText", CookedText},
                                           Filter{"VornCrypt_CookText", CookedText},
                                           Filter{"CookKey", CookedKey}),
                         [](const auto& info) { return std::string(info.param.name); });

// The user checksum is the string checksum of the cooked text, for every
// byte: both names, one letter at a time.
using UserChecksums = LoadedLibrary;

TEST_F(UserChecksums, EveryByteIsCookedFirst) {
    const auto do_crc_string = VORNCRYPT_GET(DoCRCString);
    for (const char* name : {"CalcUserCRC", "VornCrypt_CalcUserCRC"}) {
        const auto calc = reinterpret_cast<decltype(&CalcUserCRC)>(HostSymbol(handle_, name));
        ASSERT_NE(calc, nullptr) << name;
        for (int c = 1; c < 256; ++c) {
            uint32_t expected = 0xFFFFFFFFu;
            do_crc_string(CookedText(static_cast<unsigned char>(c)).c_str(), &expected);
            const char text[2] = {static_cast<char>(c), 0};
            EXPECT_EQ(calc(text), expected) << name << " byte " << c;
        }
    }
}

}  // namespace
