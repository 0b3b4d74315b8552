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

// A point with x in GF(2^15) has y there too, or no y at all: with
// y = x z the equation becomes z^2 + z = x + b/x^2, a subfield constant,
// whose two roots z and z + 1, when it has any, lie in the subfield. So
// one pass over the subfield's z finds every root, where solving in the
// big field would take 254 squarings for each x. The points come in the
// order of x and then of y/x's low bit, as PointSolveY picks them.
std::vector<CurvePoint> SubfieldPoints() {
    auto product = [](uint32_t x, uint32_t y) { return ExpOfLogSum(LogTable[x], LogTable[y]); };
    // even_root[w]: the root of z^2 + z = w whose low bit is 0, or -1.
    std::vector<int32_t> even_root(0x8000, -1);
    for (uint32_t z = 0; z < 0x8000; z += 2) even_root[product(z, z) ^ z] = static_cast<int32_t>(z);

    std::vector<CurvePoint> points{Infinity()};
    CurvePoint half{};
    FieldSqrtSmall(half.y, CurveB);
    points.push_back(half);
    const uint32_t log_b = LogTable[CurveB];
    for (uint32_t x = 1; x < 0x8000; ++x) {
        const uint32_t log_x = LogTable[x];
        const uint16_t b_over_square =
            ExpTable[(log_b + 2 * (kSubfieldOrder - log_x)) % kSubfieldOrder];
        const int32_t root = even_root[x ^ b_over_square];
        if (root < 0) continue;
        for (uint32_t z : {static_cast<uint32_t>(root), static_cast<uint32_t>(root) ^ 1u}) {
            CurvePoint p{};
            FieldSetSmall(p.x, static_cast<uint16_t>(x));
            FieldSetSmall(p.y, product(x, z));
            points.push_back(p);
        }
    }
    return points;
}

}  // namespace vorncrypt::reference
