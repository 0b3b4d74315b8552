// The big curve: the base point and its order, scalar multiplication laws
// on random scalars, and the packed form at its special values.
#include "reference/curve.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "reference/bignum.h"
#include "reference/field.h"
#include "reference/curve_points.h"
#include "reference/field_tables.h"
#include "reference/records.h"

namespace vorncrypt::reference {
namespace {

using BigCurve = WithFieldTables;

BigNumber RandomScalar(std::mt19937_64& random) {
    BigNumber k = RandomNumBits(random, 241);
    // A 241-bit number can exceed the order, which is itself 241 bits long; the remainder brings k
    // below it.
    NumRemainder(k, BaseOrder);
    return k;
}

BigNumber Minus(BigNumber a, uint16_t small) {
    NumSubtract(a, Num({small}));
    return a;
}

TEST_F(BigCurve, BasePointHasTheStatedShapeAndOrder) {
    EXPECT_TRUE(OnCurve(BasePoint));
    EXPECT_EQ(FieldCount(BasePoint.x), kFieldDegree);
    EXPECT_EQ(FieldCount(BasePoint.y), kFieldDegree);
    EXPECT_EQ(NumCount(BaseOrder), 16);
    EXPECT_EQ(BaseOrder.word[16], 1);
    EXPECT_EQ(NumBitLength(BaseOrder), 241);
    EXPECT_TRUE(PointIsInfinity(BaseMultiple(BaseOrder)));
    // (n - 1)G = nG - G = -G for the order n. The check above would also pass if every product
    // came out as O; this one would not.
    EXPECT_EQ(BaseMultiple(Minus(BaseOrder, 1)), Negative(BasePoint));
}

TEST_F(BigCurve, SmallMultiples) {
    EXPECT_TRUE(PointIsInfinity(BaseMultiple(Num({}))));
    EXPECT_EQ(BaseMultiple(Num({1})), BasePoint);
    EXPECT_EQ(BaseMultiple(Num({2})), Doubled(BasePoint));
    // k = 3 takes the walk through a subtraction: 3k = 1001 and k = 0011 in binary give the digits
    // -1, 0, 1 from the low end, so the result is 4G - G.
    EXPECT_EQ(BaseMultiple(Num({3})), Sum(Doubled(BasePoint), BasePoint));
    EXPECT_EQ(BaseMultiple(Num({5})), Sum(Doubled(Doubled(BasePoint)), BasePoint));
    CurvePoint sum = Infinity();
    // sum is kG at the top of each round. The additions meet PointAdd's special cases on the way:
    // k = 0 adds to O and copies G, k = 1 adds G to itself and doubles, and later rounds use the
    // general formula.
    for (uint64_t k = 0; k < 100; ++k) {
        ASSERT_EQ(BaseMultiple(NumFromU64(k)), sum) << k;
        PointAdd(sum, BasePoint);
    }
}

TEST_F(BigCurve, ScalarMultiplicationLaws) {
    std::mt19937_64 random(15);
    for (int i = 0; i < 32; ++i) {
        const BigNumber a = RandomScalar(random);
        const BigNumber b = RandomScalar(random);
        BigNumber ab;
        NumMulMod(ab, a, b, BaseOrder);
        const CurvePoint a_then_b = Multiple(BaseMultiple(a), b);
        EXPECT_TRUE(OnCurve(a_then_b));
        EXPECT_EQ(a_then_b, Multiple(BaseMultiple(b), a));
        // Reducing ab modulo the order changes nothing only because G has exactly that order, so
        // this ties the scalar arithmetic to the curve.
        EXPECT_EQ(a_then_b, BaseMultiple(ab));
        BigNumber a_plus_b = a;
        // The sum is left unreduced, so it may pass the order and reach 242 bits.
        NumAdd(a_plus_b, b);
        EXPECT_EQ(BaseMultiple(a_plus_b), Sum(BaseMultiple(a), BaseMultiple(b)));
    }
    // The base point's doublings, made once, against doubling as it goes,
    // up to the widest numbers a record holds.
    for (int words = 1; words <= 18; ++words) {
        BigNumber k{};
        k.word[0] = static_cast<uint16_t>(words);
        // The forced low bit keeps every word non-zero, the top one included, so k is normalised
        // as PointMultiply requires.
        for (int i = 1; i <= words; ++i) k.word[i] = static_cast<uint16_t>(random() | 1);
        EXPECT_EQ(BaseMultiple(k), Multiple(BasePoint, k)) << words << " words";
    }
}

// Walks on points taken in a random order, more points than the walks keep
// doublings for, a point and its negative among them: each multiple is the
// one its point's first walks gave, and -P's are P's negated.
TEST_F(BigCurve, MultiplesOfPointsInAnyOrder) {
    std::mt19937_64 random(17);
    const CurvePoint p = BaseMultiple(RandomScalar(random));
    std::vector<CurvePoint> points = {p, Negative(p)};
    while (points.size() < 6) points.push_back(BaseMultiple(RandomScalar(random)));
    std::vector<BigNumber> scalars;
    for (int i = 0; i < 4; ++i) scalars.push_back(RandomScalar(random));

    std::vector<std::vector<CurvePoint>> first(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        for (const BigNumber& k : scalars) first[i].push_back(Multiple(points[i], k));
    }
    for (size_t j = 0; j < scalars.size(); ++j) {
        ASSERT_EQ(first[1][j], Negative(first[0][j])) << "scalar " << j;
    }
    for (int n = 0; n < 60; ++n) {
        const size_t i = random() % points.size(), j = random() % scalars.size();
        ASSERT_EQ(Multiple(points[i], scalars[j]), first[i][j])
            << "point " << i << ", scalar " << j;
    }
}

TEST_F(BigCurve, PackingRoundTrips) {
    const BigNumber g = Packed(BasePoint);
    const BigNumber minus_g = Packed(Negative(BasePoint));
    // x is below 2^255, so 2x plus the y-bit stays below 2^256 and fits 16 words.
    EXPECT_LE(NumCount(g), 16);
    // G and -G share x and differ only in the y-bit, the lowest bit of the packed form, so the two
    // numbers are neighbours. Which is larger depends on G, hence the choice before subtracting.
    BigNumber difference = NumCompare(g, minus_g) > 0 ? g : minus_g;
    NumSubtract(difference, NumCompare(g, minus_g) > 0 ? minus_g : g);
    EXPECT_EQ(difference, Num({1}));
    EXPECT_EQ(Unpacked(g), BasePoint);
    EXPECT_EQ(Unpacked(minus_g), Negative(BasePoint));

    std::mt19937_64 random(16);
    for (int i = 0; i < 32; ++i) {
        const CurvePoint p = BaseMultiple(RandomScalar(random));
        EXPECT_EQ(Unpacked(Packed(p)), p);
    }

    EXPECT_EQ(NumCount(Packed(Infinity())), 0);
    EXPECT_TRUE(PointIsInfinity(Unpacked(Num({}))));
    // With x = 0 the general rule 2x + bit would give 0, which already means O; the point of order
    // 2 takes 1 instead.
    const CurvePoint half = Unpacked(Num({1}));
    EXPECT_TRUE(FieldIsZero(half.x));
    EXPECT_TRUE(OnCurve(half));
    EXPECT_EQ(Packed(half), Num({1}));
}

// x^3 = b has one solution in the subfield (cubing is a bijection there,
// as 3 does not divide 32767); its two points are (x, 0) and (x, x).
TEST_F(BigCurve, TheXWhoseCubeIsB) {
    uint16_t root = 0;
    for (uint32_t x = 1; x < 0x8000 && root == 0; ++x) {
        // Cubing triples the logarithm. 3 * 32766 = 98298 runs past ExpTable, so the exponent is
        // reduced first. x starts at 1 because the log of 0 is only a marker.
        if (ExpTable[(3u * LogTable[x]) % kSubfieldOrder] == CurveB)
            root = static_cast<uint16_t>(x);
    }
    ASSERT_NE(root, 0);
    CurvePoint with_zero{};
    FieldSetSmall(with_zero.x, root);
    CurvePoint with_x = with_zero;
    FieldCopy(with_x.y, with_x.x);
    ASSERT_TRUE(OnCurve(with_zero));
    ASSERT_TRUE(OnCurve(with_x));
    // With x^3 = b the curve equation is y(y + x) = 0, so y/x is 0 for this point and 1 for the
    // next: both y-bits are tried where the quadratic's right side vanishes.
    EXPECT_EQ(Unpacked(Packed(with_zero)), with_zero);
    EXPECT_EQ(Unpacked(Packed(with_x)), with_x);
}

TEST_F(BigCurve, ValuesWithoutAPointUnpackToInfinity) {
    // Half of all x have no point; find one among the first few.
    CurvePoint p{};
    BigNumber x_value;
    for (uint64_t i = 2;; ++i) {
        x_value = NumFromU64(i);
        NumberToField(p.x, x_value);
        // A recognisable y goes in first, and memcmp then compares the whole record, so a write
        // beyond the count would show as well.
        FieldElement before = Elem({7, 7, 7});
        p.y = before;
        if (PointSolveY(p, 0) == 0) {
            EXPECT_EQ(0, std::memcmp(&p.y, &before, sizeof before));
            break;
        }
    }
    BigNumber packed = x_value;
    // 2x and then 2x + 1 are the packed forms for both y-bits of an x without a point; neither may
    // yield one.
    NumShiftLeft(packed, 1);
    EXPECT_TRUE(PointIsInfinity(Unpacked(packed)));
    NumAddSmall(packed, 1);
    EXPECT_TRUE(PointIsInfinity(Unpacked(packed)));

    // 2^256 and more lie beyond every packed point.
    BigNumber too_large = Num({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_TRUE(PointIsInfinity(Unpacked(too_large)));
    // Now 2^256 + 3. If the top word were dropped, this would read as x = 1 with y-bit 1, while
    // 2^256 alone would read as 0 and give O anyway.
    too_large.word[1] = 3;
    EXPECT_TRUE(PointIsInfinity(Unpacked(too_large)));
}

}  // namespace
}  // namespace vorncrypt::reference
