// Points of the curve y^2 + xy = x^3 + b over GF(2^255), in affine
// coordinates. O, the neutral element, has both counts zero; (0, sqrt b) is
// an ordinary point of order 2. The negative of (x, y) is (x, x + y).
#ifndef VORNCRYPT_CURVE_CURVE_H
#define VORNCRYPT_CURVE_CURVE_H

#include "field/field.h"
#include "vorncrypt.h"

namespace vorncrypt {

struct CurvePoint {
    FieldElement x;
    FieldElement y;
};

inline bool PointIsInfinity(const CurvePoint& p) { return FieldIsZero(p.x) && FieldIsZero(p.y); }
void PointSetInfinity(CurvePoint& p);
void PointCopy(CurvePoint& destination, const CurvePoint& source);
void PointNegate(CurvePoint& p);

// P := P + Q. Q may be P.
void PointAdd(CurvePoint& p, const CurvePoint& q);
// P := P - Q.
void PointSubtract(CurvePoint& p, const CurvePoint& q);
// P := 2P. Every point with x = 0 doubles to O.
void PointDouble(CurvePoint& p);
// P := k P for a normalised k.
void PointMultiply(CurvePoint& p, const BigNumber& k);
// R := j P + k Q for normalised j and k, sharing one chain of doublings:
// the same point as two multiplications and an addition, for about half
// the doublings. r must be neither p nor q.
void PointMultiplySum(CurvePoint& r, const CurvePoint& p, const BigNumber& j, const CurvePoint& q,
                      const BigNumber& k);

}  // namespace vorncrypt

#endif
