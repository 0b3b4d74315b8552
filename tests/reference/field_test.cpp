// GF(2^15) tables and GF(2^255) arithmetic: known values, a table-free
// reference product, and the field laws on random elements.
#include "reference/field.h"

#include <gtest/gtest.h>

#include <cstring>

#include "reference/bignum.h"
#include "reference/field_tables.h"
#include "reference/records.h"

namespace vorncrypt::reference {
namespace {

using FieldArithmetic = WithFieldTables;

// Carry-less product modulo a^15 + a + 1, bit by bit: shares nothing with
// the tables.
uint16_t ReferenceSubfieldProduct(uint16_t x, uint16_t y) {
    uint32_t product = 0;
    for (int i = 0; i < 15; ++i) {
        // The widening is needed: x has up to 15 bits and moves up by as much as 14, so the
        // product can reach bit 28.
        if ((y >> i) & 1) product ^= uint32_t{x} << i;
    }
    for (int i = 28; i >= 15; --i) {
        // Clears bit i and folds it into bits i - 15 and i - 14, as a^i = a^(i-15) * (a + 1). For
        // x = 0x4000 and y = 2 the product is 0x8000, and folding bit 15 leaves 0x0003.
        if ((product >> i) & 1) product ^= uint32_t{0x8003} << (i - 15);
    }
    return static_cast<uint16_t>(product);
}

// Schoolbook product with reduction folded in from the top.
FieldElement ReferenceProduct(const FieldElement& p, const FieldElement& q) {
    // Two elements of 17 coefficients give degrees up to 32; entry 33 stays zero and folds to
    // nothing.
    uint16_t c[34] = {};
    for (int i = 0; i < p.word[0]; ++i) {
        for (int j = 0; j < q.word[0]; ++j) {
            c[i + j] ^= ReferenceSubfieldProduct(p.word[i + 1], q.word[j + 1]);
        }
    }
    // The order has to be downward: folding t^32 adds to t^15 and t^18, and t^18 is itself too
    // high and must still be folded after it.
    for (int d = 33; d >= 17; --d) {
        c[d - 17] ^= c[d];
        c[d - 14] ^= c[d];
        c[d] = 0;
    }
    FieldElement r{};
    for (int i = 0; i < 17; ++i) r.word[i + 1] = c[i];
    r.word[0] = 17;
    while (r.word[0] > 0 && r.word[r.word[0]] == 0) --r.word[0];
    return r;
}

// A fresh result keeps r apart from both operands, as FieldMultiply requires, even in Multiply(a,
// a). Words of r above its count may be left unset, so results are compared with ==, which looks
// at the value part only.
FieldElement Multiply(const FieldElement& p, const FieldElement& q) {
    FieldElement r;
    FieldMultiply(r, p, q);
    return r;
}

FieldElement Add(const FieldElement& p, const FieldElement& q) {
    FieldElement r;
    FieldAdd(r, p, q);
    return r;
}

FieldElement Square(const FieldElement& p) {
    FieldElement r;
    FieldSquare(r, p);
    return r;
}

// The subfield constant c as an element: count 0 for c = 0.
FieldElement Small(uint16_t c) {
    FieldElement e;
    FieldSetSmall(e, c);
    return e;
}

const FieldElement kOne = Elem({1});
const FieldElement kZero = Elem({});

TEST_F(FieldArithmetic, TableValues) {
    EXPECT_EQ(ExpTable[0], 1);
    EXPECT_EQ(ExpTable[1], 2);
    EXPECT_EQ(ExpTable[15], 0x0003);  // a^15 = a + 1
    EXPECT_EQ(ExpTable[32767], 1);
    EXPECT_EQ(LogTable[0], kLogOfZero);
    EXPECT_EQ(LogTable[1], 0);
    EXPECT_EQ(LogTable[2], 1);
    // a generates the whole group: the two tables invert each other.
    for (uint32_t x = 1; x < 0x8000; ++x) ASSERT_EQ(ExpTable[LogTable[x]], x);
}

TEST_F(FieldArithmetic, SubfieldProductsMatchTheReferenceExhaustivelyForOneFactor) {
    for (uint16_t y : {uint16_t{1}, uint16_t{2}, uint16_t{0x4001}, uint16_t{0x7FFF}}) {
        // x = 0 gives an element of count 0, for which FieldMultiply returns before it looks up a
        // log. From 1 on, the product is a single term that needs no folding in t.
        for (uint32_t x = 0; x < 0x8000; ++x) {
            const auto product = Multiply(Small(static_cast<uint16_t>(x)), Small(y));
            const uint16_t expected = ReferenceSubfieldProduct(static_cast<uint16_t>(x), y);
            ASSERT_EQ(product, Small(expected)) << x << " * " << y;
        }
    }
}

TEST_F(FieldArithmetic, ProductsMatchTheReference) {
    std::mt19937_64 random(5);
    for (int i = 0; i < 2000; ++i) {
        const FieldElement p = RandomElem(random);
        const FieldElement q = RandomElem(random);
        ASSERT_EQ(Multiply(p, q), ReferenceProduct(p, q)) << p << " * " << q;
    }
}

TEST_F(FieldArithmetic, SmallCases) {
    const FieldElement t16 = Elem({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    // The raw product t^17 has 18 words, and word 18 folds into words 1 and 4, giving t^3 + 1.
    EXPECT_EQ(Multiply(t16, Elem({0, 1})), Elem({1, 0, 0, 1}));
    std::mt19937_64 random(6);
    for (int i = 0; i < 100; ++i) {
        const FieldElement p = RandomElem(random);
        EXPECT_EQ(Multiply(p, kOne), p);
        EXPECT_EQ(FieldCount(Multiply(p, kZero)), 0);
        EXPECT_EQ(FieldCount(Add(p, p)), 0);
    }
    const FieldElement longer = Elem({1, 2, 3});
    const FieldElement shorter = Elem({1, 2});
    // The two low words cancel, but the 3 comes through from the longer operand, so the count
    // stays 3 with zeros below it. The swapped call checks that the longer operand is found on
    // either side.
    EXPECT_EQ(Add(longer, shorter), Elem({0, 0, 3}));
    EXPECT_EQ(Add(shorter, longer), Elem({0, 0, 3}));
    // With equal counts, words 3 and 2 agree and are dropped, so the count falls to 1 and 5 ^ 4
    // leaves 1.
    EXPECT_EQ(Add(Elem({5, 6, 7}), Elem({4, 6, 7})), Elem({1}));
    EXPECT_FALSE(FieldEqual(Elem({1, 2, 3}), Elem({1, 2, 4})));
    EXPECT_FALSE(FieldEqual(Elem({1, 2}), Elem({1, 2, 4})));
    EXPECT_TRUE(FieldEqual(Elem({1, 2, 3}), Elem({1, 2, 3})));
}

TEST_F(FieldArithmetic, FieldLaws) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 1000; ++i) {
        const FieldElement a = RandomElem(random);
        const FieldElement b = RandomElem(random);
        const FieldElement c = RandomElem(random);
        EXPECT_EQ(Multiply(a, b), Multiply(b, a));
        EXPECT_EQ(Add(a, b), Add(b, a));
        EXPECT_EQ(Multiply(Multiply(a, b), c), Multiply(a, Multiply(b, c)));
        EXPECT_EQ(Multiply(a, Add(b, c)), Add(Multiply(a, b), Multiply(a, c)));
        EXPECT_EQ(Square(a), Multiply(a, a));
        FieldElement in_place = a;
        FieldSquare(in_place, in_place);
        EXPECT_EQ(in_place, Square(a));
        FieldElement sum_in_place = a;
        FieldAdd(sum_in_place, sum_in_place, b);
        EXPECT_EQ(sum_in_place, Add(a, b));
    }
}

TEST_F(FieldArithmetic, Inversion) {
    FieldElement inverse;
    ASSERT_EQ(FieldInvert(inverse, kOne), 0);
    EXPECT_EQ(inverse, kOne);
    ASSERT_EQ(FieldInvert(inverse, Elem({0, 1})), 0);
    // 1/t = t^16 + t^2, because t * (t^16 + t^2) = t^17 + t^3, which is 1 modulo the field
    // polynomial.
    EXPECT_EQ(inverse, Elem({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));

    std::mt19937_64 random(8);
    for (int i = 0; i < 1000; ++i) {
        const FieldElement a = RandomNonZeroElem(random);
        ASSERT_EQ(FieldInvert(inverse, a), 0);
        EXPECT_EQ(Multiply(a, inverse), kOne) << a;
    }
    // Constants, which take a path of their own.
    for (uint32_t c = 1; c < 0x8000; ++c) {
        const FieldElement a = Small(static_cast<uint16_t>(c));
        ASSERT_EQ(FieldInvert(inverse, a), 0);
        ASSERT_EQ(Multiply(a, inverse), kOne) << a;
    }

    const FieldElement before = Elem({9, 8, 7});
    FieldElement untouched = before;
    EXPECT_EQ(FieldInvert(untouched, kZero), 1);
    // Compares the whole record, words above the count included: a zero input must leave b
    // entirely unwritten.
    EXPECT_EQ(0, std::memcmp(&untouched, &before, sizeof before));
}

TEST_F(FieldArithmetic, DivisionBySubfieldConstants) {
    std::mt19937_64 random(9);
    for (int i = 0; i < 500; ++i) {
        const FieldElement a = RandomElem(random);
        const uint16_t c = static_cast<uint16_t>(1 + random() % 0x7FFF);
        FieldElement divided = a;
        // Dividing by 1 reaches the highest exponents: its log 0 becomes 32767, and with a
        // coefficient's log of at most 32766 the sum stops at 65533, one below where ExpOfSumTable
        // turns to zeros.
        FieldDivideSmall(divided, 1);
        EXPECT_EQ(divided, a);
        FieldDivideSmall(divided, c);
        EXPECT_EQ(Multiply(divided, Elem({c})), a);
        FieldElement by_zero = a;
        FieldDivideSmall(by_zero, 0);
        EXPECT_EQ(by_zero, a);
    }
}

TEST_F(FieldArithmetic, SquareRootsOfEverySubfieldConstant) {
    for (uint32_t c = 0; c < 0x8000; ++c) {
        FieldElement root;
        FieldSqrtSmall(root, static_cast<uint16_t>(c));
        ASSERT_EQ(Square(root), Small(static_cast<uint16_t>(c))) << c;
    }
}

// The trace, summed the long way: q + q^2 + q^4 + ... + q^(2^254).
int Trace(const FieldElement& q) {
    FieldElement power = q;
    FieldElement sum = q;
    // The sum starts with q itself, so 254 rounds add the remaining terms of the 255.
    for (int i = 1; i < 255; ++i) {
        FieldSquare(power, power);
        FieldAdd(sum, sum, power);
    }
    // The trace lies in GF(2), so the sum must be zero (count 0) or the constant 1 (count 1). That
    // is why the count can be returned as the trace.
    EXPECT_TRUE(FieldCount(sum) <= 1 && (FieldCount(sum) == 0 || sum.word[1] == 1));
    return FieldCount(sum);
}

TEST_F(FieldArithmetic, LowBitIsTheTrace) {
    // The trace of 1 adds 255 ones, an odd number, which leaves 1.
    EXPECT_EQ(FieldLowBit(kOne), 1);
    EXPECT_EQ(FieldLowBit(Elem({0, 1})), 0);
    EXPECT_EQ(FieldLowBit(kZero), 0);
    std::mt19937_64 random(10);
    for (int i = 0; i < 200; ++i) {
        const FieldElement q = RandomElem(random);
        EXPECT_EQ(FieldLowBit(q), Trace(q)) << q;
    }
}

TEST_F(FieldArithmetic, QuadraticSolutions) {
    FieldElement p;
    ASSERT_EQ(FieldSolveQuadratic(p, kZero), 0);
    EXPECT_EQ(FieldCount(p), 0);

    std::mt19937_64 random(11);
    int solved = 0;
    for (int i = 0; i < 500; ++i) {
        const FieldElement q = RandomElem(random);
        const FieldElement before = Elem({3, 1, 4});
        // Refilled every round, so that the comparison below can tell whether a refused q left p
        // alone.
        p = before;
        // p and p^2 have the same trace, so p^2 + p has trace 0 and a q of trace 1 has no
        // solution.
        if (FieldLowBit(q) != 0) {
            EXPECT_EQ(FieldSolveQuadratic(p, q), 1);
            EXPECT_EQ(0, std::memcmp(&p, &before, sizeof p));
            continue;
        }
        ++solved;
        ASSERT_EQ(FieldSolveQuadratic(p, q), 0);
        // Checks the equation and not a particular root, since p + 1 solves it as well.
        EXPECT_EQ(Add(Square(p), p), q);
    }
    // Keeps the test from passing when hardly any q took the solvable branch.
    EXPECT_GT(solved, 100);
}

TEST_F(FieldArithmetic, ConversionsToAndFromIntegers) {
    BigNumber k;
    FieldToNumber(kZero, k);
    EXPECT_EQ(NumCount(k), 0);
    FieldToNumber(Elem({1, 1}), k);
    // The coefficient of t starts at bit 15, so 1 + t becomes 32768 + 1 = 32769.
    EXPECT_EQ(k, NumFromU64((1u << 15) + 1));
    FieldElement back;
    NumberToField(back, k);
    EXPECT_EQ(back, Elem({1, 1}));

    std::mt19937_64 random(12);
    for (int i = 0; i < 2000; ++i) {
        // Draws limits of 1 to 255 bits, which stays within the integers that NumberToField turns
        // into valid elements.
        const BigNumber n = RandomNumBits(random, 1 + static_cast<int>(random() % 255));
        NumberToField(back, n);
        EXPECT_LE(FieldCount(back), kFieldDegree);
        EXPECT_TRUE(FieldCount(back) == 0 || back.word[FieldCount(back)] != 0);
        FieldToNumber(back, k);
        EXPECT_EQ(k, n);
        const FieldElement e = RandomElem(random);
        FieldToNumber(e, k);
        EXPECT_LT(NumBitLength(k), 256);
        NumberToField(back, k);
        EXPECT_EQ(back, e);
    }
}

}  // namespace
}  // namespace vorncrypt::reference
