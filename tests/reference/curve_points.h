// Point helpers for the curve tests.
#ifndef VORNCRYPT_TESTS_CURVE_POINTS_H
#define VORNCRYPT_TESTS_CURVE_POINTS_H

#include <ostream>
#include <vector>

#include "reference/curve.h"
#include "vorncrypt.h"

namespace vorncrypt::reference {

// y^2 + xy = x^3 + b, or O.
bool OnCurve(const CurvePoint& p);
bool operator==(const CurvePoint& a, const CurvePoint& b);
std::ostream& operator<<(std::ostream& out, const CurvePoint& p);

CurvePoint Infinity();
CurvePoint Negative(const CurvePoint& p);
CurvePoint Sum(const CurvePoint& p, const CurvePoint& q);
CurvePoint Doubled(const CurvePoint& p);
CurvePoint Multiple(const CurvePoint& p, const BigNumber& k);
CurvePoint Unpacked(const BigNumber& k);
BigNumber Packed(const CurvePoint& p);
// k * BasePoint.
CurvePoint BaseMultiple(const BigNumber& k);

// Every point of the curve over GF(2^15), O first.
std::vector<CurvePoint> SubfieldPoints();

}  // namespace vorncrypt::reference

#endif
