/*
 * Turns the reference's points into the library's (x, lambda) form and makes the points and
 * scalars the curve tests run on. The curve arithmetic and the arithmetic mod n are the
 * reference's, so what a test expects does not come from the code it checks. Random points are
 * multiples of the base point or unpacked from random bits, and scalars are brought below n before
 * they are handed out.
 */
#include "points_and_scalars.h"

#include "forms.h"
#include "reference/bignum.h"
#include "reference/curve_points.h"
#include "reference/records.h"

namespace vorncrypt {

AffinePoint FromReferencePoint(const reference::CurvePoint& p) {
    // O must leave before the division by x; (0, 0) is free to stand for it because no finite
    // point with x = 0 has a lambda.
    if (reference::PointIsInfinity(p)) return AffinePoint{};
    reference::FieldElement inverse, ratio, lambda;
    EXPECT_EQ(reference::FieldInvert(inverse, p.x), 0) << "(0, sqrt b) has no lambda";
    reference::FieldMultiply(ratio, p.y, inverse);
    reference::FieldAdd(lambda, p.x, ratio);
    return AffinePoint{FromReference(p.x), FromReference(lambda)};
}

::testing::AssertionResult SamePoint(const AffinePoint& actual,
                                     const reference::CurvePoint& expected) {
    const AffinePoint point = FromReferencePoint(expected);
    ::testing::AssertionResult x = SameElement(actual.x, point.x);
    if (!x) return x << " (x of " << expected << ")";
    ::testing::AssertionResult lambda = SameElement(actual.lambda, point.lambda);
    if (!lambda) return lambda << " (lambda of " << expected << ")";
    return ::testing::AssertionSuccess();
}

reference::CurvePoint ReferenceFrobenius(const reference::CurvePoint& p) {
    reference::CurvePoint r = p;
    // Fifteen squarings raise each coordinate to the power 2^15; a point over GF(2^15) comes back
    // unchanged.
    for (int i = 0; i < 15; ++i) {
        reference::FieldSquare(r.x, r.x);
        reference::FieldSquare(r.y, r.y);
    }
    return r;
}

std::vector<reference::CurvePoint> SmallPointsWithX() {
    std::vector<reference::CurvePoint> points;
    for (const reference::CurvePoint& p : reference::SubfieldPoints()) {
        // x = 0 marks both O and (0, sqrt b), so this one test drops the two.
        if (!reference::FieldIsZero(p.x)) points.push_back(p);
    }
    return points;
}

BigNumber RandomScalar(std::mt19937_64& random) {
    // n lies between 2^240 and 2^241, so 241 bits reach past it and the remainder brings the draw
    // below n.
    BigNumber k = RandomNumBits(random, 241);
    reference::NumRemainder(k, reference::BaseOrder);
    return k;
}

reference::CurvePoint RandomSubgroupPoint(std::mt19937_64& random) {
    return reference::BaseMultiple(RandomScalar(random));
}

reference::CurvePoint RandomCurvePoint(std::mt19937_64& random) {
    return reference::Unpacked(RandomNumBits(random, 256));
}

BigNumber PlusModN(const BigNumber& a, const BigNumber& b) {
    BigNumber sum = a;
    reference::NumAdd(sum, b);
    reference::NumRemainder(sum, reference::BaseOrder);
    return sum;
}

BigNumber MinusModN(const BigNumber& a, const BigNumber& b) {
    // Adding n - b keeps the subtraction from going negative, given b below n. For b = 0 the sum
    // is a + n, which reduces to a.
    BigNumber negated = reference::BaseOrder;
    reference::NumSubtract(negated, b);
    return PlusModN(a, negated);
}

BigNumber TimesModN(const BigNumber& a, const BigNumber& b) {
    BigNumber product;
    reference::NumMulMod(product, a, b, reference::BaseOrder);
    return product;
}

std::vector<NamedScalar> EdgeScalars() {
    const BigNumber& n = reference::BaseOrder;
    BigNumber half = n;
    reference::NumShiftRight(half, 1);  // (n - 1) / 2
    BigNumber two_240{}, two_241{};
    // word[0] is the length and word[1] the lowest 16 bits, so word[16] has weight 2^(16 * 15) =
    // 2^240; a 1 there is 2^240 and a 2 is 2^241.
    two_240.word[0] = 16;
    two_240.word[16] = 1;
    two_241 = two_240;
    two_241.word[16] = 2;
    BigNumber turn = two_241;  // 2^241 - n
    reference::NumSubtract(turn, n);
    return {
        {"zero", Num({})},
        {"one", Num({1})},
        {"two", Num({2})},
        {"n_minus_one", MinusModN(Num({}), Num({1}))},
        {"n_minus_two", MinusModN(Num({}), Num({2}))},
        {"half_n_down", half},
        {"half_n_up", PlusModN(half, Num({1}))},
        {"two_to_240", two_240},
        {"two_to_241_minus_n_minus_one", MinusModN(turn, Num({1}))},
        {"two_to_241_minus_n", turn},
        {"two_to_241_minus_n_plus_one", PlusModN(turn, Num({1}))},
    };
}

}  // namespace vorncrypt
