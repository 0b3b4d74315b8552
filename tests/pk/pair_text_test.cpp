// The pair text reader's field rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pk/pk.h"
#include "reference/bignum.h"
#include "reference/records.h"

namespace vorncrypt {
namespace {

using reference::NumCount;

struct Read {
    int result;
    NumberPair pair;
};

Read Assemble(const std::string& text) {
    Read read;
    std::memset(&read.pair, 0x5A, sizeof read.pair);
    read.result = AssembleKeys(read.pair, text.c_str());
    return read;
}

NumberPair PairOf(const BigNumber& first, const BigNumber& second) {
    NumberPair pair{};
    pair.first = first;
    pair.second = second;
    return pair;
}

::testing::AssertionResult SameWords(const NumberPair& a, const NumberPair& b) {
    if (std::memcmp(&a, &b, sizeof a) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << a.first << " / " << a.second << " vs " << b.first << " / " << b.second;
}

TEST(PairText, AcceptedTexts) {
    struct Case {
        std::string text;
        NumberPair expected;
    } const cases[] = {
        // Two zero counts: two zeros.
        {"0000", PairOf(Num({}), Num({}))},
        // The first number read is s, the second r.
        {"011234022222ffff", PairOf(Num({0x2222, 0xFFFF}), Num({0x1234}))},
        {"011234022222FFFF", PairOf(Num({0x2222, 0xFFFF}), Num({0x1234}))},
        // Anything after the second number is ignored.
        {"0112340100ab and more", PairOf(Num({0x00AB}), Num({0x1234}))},
        // A stray character keeps its place and adds nothing.
        {"011-34010a-b", PairOf(Num({0xAB}), Num({0x134}))},
        // Zero top words as written are dropped.
        {"030000000100000200000000", PairOf(Num({}), Num({0, 1}))},
        // Sixteen words, the most there may be.
        {"10" + std::string(64, 'f') + "00",
         PairOf(Num({}), Num({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                              0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}))},
    };
    for (const Case& c : cases) {
        const Read read = Assemble(c.text);
        EXPECT_EQ(read.result, 1) << c.text;
        EXPECT_TRUE(SameWords(read.pair, c.expected)) << c.text;
    }
}

TEST(PairText, RefusedTexts) {
    struct Case {
        std::string text;
        NumberPair left;  // what the pair holds afterwards
    } const cases[] = {
        {"", PairOf(Num({}), Num({}))},
        {"0", PairOf(Num({}), Num({}))},
        {"11" + std::string(68, '0') + "00", PairOf(Num({}), Num({}))},
        // The text ends inside a word field: what was read before stays,
        // the count word included.
        {"0100",
         [] {
             NumberPair p{};
             p.second.word[0] = 1;
             return p;
         }()},
        {"02123456",
         [] {
             NumberPair p{};
             p.second.word[0] = 2;
             p.second.word[1] = 0x1234;
             return p;
         }()},
        {"01123402aaaa",
         [] {
             NumberPair p{};
             p.second = Num({0x1234});
             p.first.word[0] = 2;
             p.first.word[1] = 0xAAAA;
             return p;
         }()},
        {"0112341100", PairOf(Num({}), Num({0x1234}))},
    };
    for (const Case& c : cases) {
        const Read read = Assemble(c.text);
        EXPECT_EQ(read.result, 0) << c.text;
        EXPECT_TRUE(SameWords(read.pair, c.left)) << c.text;
    }
}

TEST(PairText, DigitFields) {
    uint32_t out = 77;
    EXPECT_EQ(ReadHexDigits(out, "ab", 0), 1);
    EXPECT_EQ(out, 0u);
    out = 77;
    EXPECT_EQ(ReadHexDigits(out, "ab", -3), 1);
    EXPECT_EQ(out, 0u);
    out = 77;
    EXPECT_EQ(ReadHexDigits(out, "a", 2), 0);
    EXPECT_EQ(out, 77u);
    EXPECT_EQ(ReadHexDigits(out, "Ff0z", 4), 1);
    EXPECT_EQ(out, 0xFF0u);

    BigNumber n = Num({});
    EXPECT_EQ(ReadHexNumber(n, "021111222233"), 10);
    EXPECT_EQ(n, Num({0x1111, 0x2222}));
    EXPECT_EQ(ReadHexNumber(n, "00"), 2);
    EXPECT_EQ(NumCount(n), 0);
}

}  // namespace
}  // namespace vorncrypt
