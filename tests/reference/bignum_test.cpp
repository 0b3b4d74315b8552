// Big-number operations at the places where carries, borrows and the count
// word go wrong, and their laws on random operands.
#include "reference/bignum.h"

#include <gtest/gtest.h>

#include "reference/records.h"

namespace vorncrypt::reference {
namespace {

TEST(NumCarriesAndBorrows, CountGrowsAndShrinks) {
    BigNumber u = Num({0, 0, 1});  // 2^32
    // The borrow runs through two zero words and empties the third, which normalising then drops:
    // the count goes from 3 to 2.
    NumSubtract(u, Num({1}));
    EXPECT_EQ(u, Num({0xFFFF, 0xFFFF}));

    // The carry passes both full words and has to append a third.
    NumAdd(u, Num({1}));
    EXPECT_EQ(u, Num({0, 0, 1}));

    BigNumber same = Num({0x1234, 0xFFFF, 7});
    // With u and v the same record, each word becomes zero only after both reads, and the count
    // falls to 0.
    NumSubtract(same, same);
    EXPECT_EQ(NumCount(same), 0);

    BigNumber small = Num({0xFFFF});
    NumAddSmall(small, 1);
    EXPECT_EQ(small, Num({0, 1}));
    BigNumber zero = Num({});
    // The count is 0, so a first word must be appended before the addend can be stored.
    NumAddSmall(zero, 5);
    EXPECT_EQ(zero, Num({5}));

    // A shorter u takes the longer v's count; u may be v.
    BigNumber shorter = Num({1});
    NumAdd(shorter, Num({0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(shorter, Num({0, 0, 0, 1}));
    BigNumber doubled = Num({0x8000, 0x8000});
    // 0x80008000 doubled is 0x100010000: each word carries one into the next, and the last carry
    // becomes a new word.
    NumAdd(doubled, doubled);
    EXPECT_EQ(doubled, Num({0, 1, 1}));
}

// A full record has no word left for a carry or the bits shifted out of its
// top: they are lost, and nothing is written past the record's 19 words.
TEST(NumCarriesAndBorrows, AFullRecordWritesNothingPastItsEnd) {
    struct Guarded {
        uint16_t before[4];
        BigNumber number;
        uint16_t after[4];
    };
    // Without padding, a write to word 19 of the record would land in after[0], where the guard
    // values reveal it.
    static_assert(sizeof(Guarded) == sizeof(uint16_t) * (4 + 19 + 4), "no padding");
    BigNumber full{};
    // Filled by hand to all 18 words, two above the boundary limit, giving the value 2^288 - 1.
    full.word[0] = kNumCapacity;
    for (int i = 1; i <= kNumCapacity; ++i) full.word[i] = 0xFFFF;
    const BigNumber one = Num({1});
    struct Case {
        const char* name;
        // The operands come in as arguments because only lambdas without captures convert to a
        // plain function pointer.
        void (*grow)(BigNumber& p, const BigNumber& full, const BigNumber& one);
    };
    const Case cases[] = {
        {"NumAdd carrying out of the top",
         [](BigNumber& p, const BigNumber&, const BigNumber& one) { NumAdd(p, one); }},
        {"NumAdd of two full records",
         [](BigNumber& p, const BigNumber& full, const BigNumber&) { NumAdd(p, full); }},
        {"NumAdd to itself",
         [](BigNumber& p, const BigNumber&, const BigNumber&) { NumAdd(p, p); }},
        {"NumAddSmall",
         [](BigNumber& p, const BigNumber&, const BigNumber&) { NumAddSmall(p, 1); }},
        {"NumShiftLeft",
         [](BigNumber& p, const BigNumber&, const BigNumber&) { NumShiftLeft(p, 15); }},
        {"NumMultiplySmall", [](BigNumber& p, const BigNumber& full,
                                const BigNumber&) { NumMultiplySmall(p, full, 0xFFFF); }},
    };
    for (const Case& c : cases) {
        Guarded guarded;
        for (uint16_t& word : guarded.before) word = 0x6666;
        for (uint16_t& word : guarded.after) word = 0x6666;
        guarded.number = full;
        c.grow(guarded.number, full, one);
        // Only the count is checked, not the value, as the bits carried out of the top are lost.
        EXPECT_LE(NumCount(guarded.number), kNumCapacity) << c.name;
        for (uint16_t word : guarded.before) EXPECT_EQ(word, 0x6666) << c.name;
        for (uint16_t word : guarded.after) EXPECT_EQ(word, 0x6666) << c.name;
    }
    // A shorter record grows to the longer one's count and then carries out.
    Guarded guarded;
    for (uint16_t& word : guarded.after) word = 0x6666;
    guarded.number = one;
    // The count grows from 1 to 18, then 1 + (2^288 - 1) carries out of word 18 with no room left.
    NumAdd(guarded.number, full);
    for (uint16_t word : guarded.after) EXPECT_EQ(word, 0x6666);
}

TEST(NumShifts, MoveBitsAcrossWords) {
    BigNumber p = Num({0x8000});
    NumShiftLeft(p, 1);
    EXPECT_EQ(p, Num({0, 1}));
    NumShiftRight(p, 1);
    EXPECT_EQ(p, Num({0x8000}));

    BigNumber q = Num({0x00FF, 0x0F0F});
    // The top word leaves 0x0F0F >> 4 = 0x00F0 as a third word; the second becomes 0xF000 | 0x000F
    // = 0xF00F.
    NumShiftLeft(q, 12);
    EXPECT_EQ(q, Num({0xF000, 0xF00F, 0x00F0}));
    // The third word shifts to zero and is dropped, so the original count comes back with the
    // value.
    NumShiftRight(q, 12);
    EXPECT_EQ(q, Num({0x00FF, 0x0F0F}));

    BigNumber zero = Num({});
    NumShiftLeft(zero, 3);
    NumShiftRight(zero, 3);
    EXPECT_EQ(NumCount(zero), 0);

    BigNumber one = Num({1});
    NumShiftRight(one, 1);
    EXPECT_EQ(NumCount(one), 0);
}

TEST(NumQueries, CompareBitsAndLength) {
    EXPECT_EQ(NumCompareSmall(Num({}), 0), 0);
    EXPECT_EQ(NumCompareSmall(Num({}), 5), -1);
    EXPECT_EQ(NumCompareSmall(Num({5}), 5), 0);
    EXPECT_EQ(NumCompareSmall(Num({6}), 5), 1);
    EXPECT_EQ(NumCompareSmall(Num({0, 1}), 0xFFFFFFFF), 1);

    // The longer number wins although its low word is smaller.
    EXPECT_EQ(NumCompare(Num({0, 1}), Num({0xFFFF})), 1);
    // Top words are equal, so the word below decides.
    EXPECT_EQ(NumCompare(Num({1, 2}), Num({2, 2})), -1);
    EXPECT_EQ(NumCompare(Num({2, 2}), Num({2, 2})), 0);

    EXPECT_EQ(NumBitLength(Num({})), 0);
    EXPECT_EQ(NumBitLength(Num({1})), 1);
    // One full word beneath the top gives 16, and the top word 1 adds one bit.
    EXPECT_EQ(NumBitLength(Num({0, 1})), 17);
    EXPECT_EQ(NumBitLength(Num({0, 0x8000})), 32);

    const BigNumber n = Num({0x0001, 0x8000});
    EXPECT_EQ(NumBit(n, 0), 1);
    EXPECT_EQ(NumBit(n, 1), 0);
    // Bit 31 is bit 15 of word 2, the last one within the count; bit 32 is the first beyond it.
    EXPECT_EQ(NumBit(n, 31), 1);
    EXPECT_EQ(NumBit(n, 32), 0);
    EXPECT_EQ(NumBit(n, 1000), 0);

    EXPECT_EQ(NumLowWord(Num({})), 0);
    EXPECT_EQ(NumLowWord(Num({7, 9})), 7);
}

TEST(NumMultiplySmall, ProductsAndSpecialFactors) {
    BigNumber p;
    NumMultiplySmall(p, Num({0xFFFF}), 3);
    // 0xFFFF * 3 = 0x2FFFD: the low half stays and the carry 2 becomes a new word.
    EXPECT_EQ(p, Num({0xFFFD, 2}));
    NumMultiplySmall(p, Num({0x1234, 0x5678}), 1);
    EXPECT_EQ(p, Num({0x1234, 0x5678}));
    NumMultiplySmall(p, Num({0x1234, 0x5678}), 0);
    EXPECT_EQ(NumCount(p), 0);
    NumMultiplySmall(p, Num({}), 77);
    EXPECT_EQ(NumCount(p), 0);
    BigNumber in_place = Num({0x8000, 0xFFFF});
    NumMultiplySmall(in_place, in_place, 0xFFFF);
    // The words come out as 0x8000, 0x8000, 0xFFFE: the first product 0x7FFF8000 carries 0x7FFF,
    // and the second, 0xFFFE0001 + 0x7FFF = 0xFFFE8000, carries 0xFFFE. The ull suffix keeps the
    // expected product from wrapping at 32 bits.
    EXPECT_EQ(in_place, NumFromU64(0xFFFF8000ull * 0xFFFF));
}

TEST(NumRemainder, ExactMultiplesAndSmallDividends) {
    std::mt19937_64 random(31);
    for (int i = 0; i < 200; ++i) {
        const BigNumber v = RandomNum(random, 1 + static_cast<int>(random() % 16));
        BigNumber below = v;
        // v - 1 is the largest remainder possible and must come back unchanged.
        NumSubtract(below, Num({1}));
        BigNumber u = below;
        NumRemainder(u, v);
        EXPECT_EQ(u, below);

        u = v;
        NumRemainder(u, v);
        EXPECT_EQ(NumCount(u), 0);

        BigNumber multiple;
        // Setting the low bit keeps the factor from being 0, which would make the multiple
        // trivially zero. The product has at most 17 words, the limit for NumRemainder.
        NumMultiplySmall(multiple, v, static_cast<uint16_t>(random() | 1));
        NumRemainder(multiple, v);
        EXPECT_EQ(NumCount(multiple), 0);
    }
}

}  // namespace
}  // namespace vorncrypt::reference
