// Points and scalars for the curve's tests: the reference's points in the
// library's (x, lambda) form, the curve over GF(2^15), the Frobenius map in
// the reference, and scalars at the edges of the algorithms.
#ifndef VORNCRYPT_TESTS_CURVE_POINTS_AND_SCALARS_H
#define VORNCRYPT_TESTS_CURVE_POINTS_AND_SCALARS_H

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bignum/uint256.h"
#include "curve/point.h"
#include "reference/curve.h"
#include "vorncrypt.h"

namespace vorncrypt {

// x and lambda = x + y/x; O becomes (0, 0). P must not be (0, sqrt b).
AffinePoint FromReferencePoint(const reference::CurvePoint& p);
::testing::AssertionResult SamePoint(const AffinePoint& actual,
                                     const reference::CurvePoint& expected);

// (x^(2^15), y^(2^15)).
reference::CurvePoint ReferenceFrobenius(const reference::CurvePoint& p);

// Every point of the curve over GF(2^15) but O and (0, sqrt b).
std::vector<reference::CurvePoint> SmallPointsWithX();

// Uniform below n, and k G with the reference.
BigNumber RandomScalar(std::mt19937_64& random);
reference::CurvePoint RandomSubgroupPoint(std::mt19937_64& random);
// A point of the whole curve from a random x; O when that x has none.
reference::CurvePoint RandomCurvePoint(std::mt19937_64& random);

// a + b and a - b mod n, for a and b below n.
BigNumber PlusModN(const BigNumber& a, const BigNumber& b);
BigNumber MinusModN(const BigNumber& a, const BigNumber& b);
BigNumber TimesModN(const BigNumber& a, const BigNumber& b);

struct NamedScalar {
    std::string name;
    BigNumber k;
};

// Scalars below n where the multiplications change course: 0, 1, 2,
// n - 1, n - 2, (n +- 1) / 2, 2^240 and 2^241 - n - 1, 2^241 - n,
// 2^241 - n + 1, at which the ladder's scalar k + n or k + 2n and the
// comb's windows turn over (see the recoding tests).
std::vector<NamedScalar> EdgeScalars();

}  // namespace vorncrypt

#endif
