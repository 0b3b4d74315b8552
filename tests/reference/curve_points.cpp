/*
 * Turns the in-place point operations into functions that return their result, so that tests can
 * nest them in one expression, and adds a check of the curve equation, printing and a list of
 * subfield points. Sum, Doubled and the like change a copy and leave the caller's point alone. The
 * arithmetic reads the field's tables, so BuildFieldTables must run first.
 */
#include "curve_points.h"

#include "records.h"
#include "reference/bignum.h"

namespace vorncrypt::reference {

bool OnCurve(const CurvePoint& p) {
    if (PointIsInfinity(p)) return true;
    FieldElement left, xy, right, x2, b;
    FieldSquare(left, p.y);
    FieldMultiply(xy, p.x, p.y);
    FieldAdd(left, left, xy);
    FieldSquare(x2, p.x);
    FieldMultiply(right, x2, p.x);
    FieldSetSmall(b, CurveB);
    FieldAdd(right, right, b);
    return FieldEqual(left, right) == 1;
}

bool operator==(const CurvePoint& a, const CurvePoint& b) { return a.x == b.x && a.y == b.y; }

std::ostream& operator<<(std::ostream& out, const CurvePoint& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}

CurvePoint Infinity() {
    CurvePoint p{};
    return p;
}

CurvePoint Negative(const CurvePoint& p) {
    CurvePoint r = p;
    PointNegate(r);
    return r;
}

CurvePoint Sum(const CurvePoint& p, const CurvePoint& q) {
    CurvePoint r = p;
    PointAdd(r, q);
    return r;
}

CurvePoint Doubled(const CurvePoint& p) {
    CurvePoint r = p;
    PointDouble(r);
    return r;
}

CurvePoint Multiple(const CurvePoint& p, const BigNumber& k) {
    CurvePoint r = p;
    PointMultiply(r, k);
    return r;
}

CurvePoint Unpacked(const BigNumber& k) {
    CurvePoint r{};
    PointUnpack(r, k);
    return r;
}

BigNumber Packed(const CurvePoint& p) {
    BigNumber k;
    PointPack(p, k);
    return k;
}

CurvePoint BaseMultiple(const BigNumber& k) {
    // r needs no starting value: the walk sets it to O before reading it.
    CurvePoint r;
    BaseMultiply(r, k);
    return r;
}

std::vector<CurvePoint> SubfieldPoints() {
    std::vector<CurvePoint> points{Infinity()};
    for (uint32_t x = 0; x < 0x8000; ++x) {
        for (int ybit : {0, 1}) {
            CurvePoint p{};
            FieldSetSmall(p.x, static_cast<uint16_t>(x));
            if (x == 0 && ybit == 1) continue;  // one point has x = 0
            // As 17 is odd, an x in GF(2^15) with a point over the big field has its y in GF(2^15)
            // too. Without a point the call returns 0 and x is skipped.
            if (PointSolveY(p, ybit) == 1) points.push_back(p);
        }
    }
    return points;
}

}  // namespace vorncrypt::reference
