// Points as single numbers: O packs to 0, (0, sqrt b) to 1, any other point
// to 2x + (the low bit of y/x). Unpacking solves the curve equation for y.
#ifndef VORNCRYPT_CURVE_COMPRESS_H
#define VORNCRYPT_CURVE_COMPRESS_H

#include <cstdint>

#include "curve/curve.h"
#include "vorncrypt.h"

namespace vorncrypt {

// The low bit of y/x, which tells (x, y) from (x, x + y); 0 when x is 0.
int PointYBit(const CurvePoint& p);
void PointPack(const CurvePoint& p, BigNumber& k);
// P := the point k packs. A k of 2^256 or more, or one whose x has no point
// on the curve, gives O.
void PointUnpack(CurvePoint& p, const BigNumber& k);
// Sets P.y so that P lies on the curve with the given y-bit: 1 on success,
// 0 with P.y untouched when no point has this x.
int PointSolveY(CurvePoint& p, int ybit);
// The same on the curve with coefficient b, for deriving the parameters.
int PointSolveYWithB(CurvePoint& p, int ybit, uint16_t b);

}  // namespace vorncrypt

#endif
