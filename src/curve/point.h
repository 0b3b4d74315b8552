// Points of the curve y^2 + xy = x^3 + b over GF(2^255), held by x and
// lambda = x + y/x. In these coordinates doubling needs no b, negation is
// lambda + 1, and the y-bit of packing is Tr(lambda + x). Only points with
// x != 0 have a lambda; of those with x = 0, O is kept apart and (0, sqrt b)
// lies outside the subgroup of order n that the library works in.
#ifndef VORNCRYPT_CURVE_POINT_H
#define VORNCRYPT_CURVE_POINT_H

#include "field/element.h"

namespace vorncrypt {

struct AffinePoint {
    FieldElement x, lambda;
};

// The Frobenius map phi(x, lambda) = (x^(2^15), lambda^(2^15)) satisfies
// phi^17 = 1 on every point; a public key is used with its orbit.
constexpr int kOrbitSize = 17;

struct PointOrbit {
    AffinePoint point[kOrbitSize];  // P, phi(P), ..., phi^16(P)
};

}  // namespace vorncrypt

#endif
