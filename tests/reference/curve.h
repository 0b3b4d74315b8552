// The reference curve: y^2 + xy = x^3 + b over the reference field, in
// affine coordinates, with one field inversion per addition or doubling and
// multiplication by the signed digits of a scalar. O, the neutral element,
// has both counts zero; (0, sqrt b) is an ordinary point of order 2. The
// negative of (x, y) is (x, x + y).
#ifndef VORNCRYPT_TESTS_REFERENCE_CURVE_H
#define VORNCRYPT_TESTS_REFERENCE_CURVE_H

#include <cstdint>

#include "reference/field.h"
#include "vorncrypt.h"

namespace vorncrypt::reference {

struct CurvePoint {
    FieldElement x;
    FieldElement y;
};

// The domain parameters in the reference's records.
extern const uint16_t CurveB;
extern const CurvePoint BasePoint;
extern const BigNumber BaseOrder;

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
// P := k G, the same walk on the base point's doublings, made on first
// use (after the field's tables): no doubling, a quarter of the work.
void BaseMultiply(CurvePoint& p, const BigNumber& k);

// Points as single numbers: O packs to 0, (0, sqrt b) to 1, any other point
// to 2x + (the low bit of y/x). Unpacking solves the curve equation for y.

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

}  // namespace vorncrypt::reference

#endif
