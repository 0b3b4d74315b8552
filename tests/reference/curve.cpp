// The group law in affine coordinates, with one field inversion per
// addition or doubling, and scalar multiplication by signed digits.
#include "reference/curve.h"

#include <algorithm>
#include <array>
#include <vector>

#include "reference/bignum.h"

namespace vorncrypt::reference {

void PointSetInfinity(CurvePoint& p) {
    p.x.word[0] = 0;
    p.y.word[0] = 0;
}

void PointCopy(CurvePoint& destination, const CurvePoint& source) {
    FieldCopy(destination.x, source.x);
    FieldCopy(destination.y, source.y);
}

void PointNegate(CurvePoint& p) { FieldAdd(p.y, p.x, p.y); }

// lambda = x + y/x; x3 = lambda^2 + lambda; y3 = x^2 + lambda x3 + x3.
// The formula needs 1/x: O doubles to O, and (0, sqrt b) has order 2, so
// both give O here rather than going on without an inverse.
void PointDouble(CurvePoint& p) {
    FieldElement inverse;
    if (FieldInvert(inverse, p.x) != 0) {
        PointSetInfinity(p);
        return;
    }
    FieldElement lambda;
    FieldElement product;
    FieldMultiply(product, p.y, inverse);
    FieldAdd(lambda, p.x, product);
    FieldElement x3;
    FieldSquare(x3, lambda);
    FieldAdd(x3, x3, lambda);
    FieldElement y3;
    FieldSquare(y3, p.x);
    FieldMultiply(product, lambda, x3);
    FieldAdd(y3, y3, product);
    FieldAdd(p.y, y3, x3);
    FieldCopy(p.x, x3);
}

// lambda = (y1 + y2)/(x1 + x2); x3 = lambda^2 + lambda + x1 + x2;
// y3 = lambda (x1 + x3) + x3 + y1.
void PointAdd(CurvePoint& p, const CurvePoint& q) {
    if (PointIsInfinity(q)) return;
    if (PointIsInfinity(p)) {
        PointCopy(p, q);
        return;
    }
    if (FieldEqual(p.x, q.x)) {
        if (FieldEqual(p.y, q.y)) {
            PointDouble(p);
        } else {
            PointSetInfinity(p);
        }
        return;
    }
    FieldElement tx;
    FieldElement ty;
    FieldElement inverse;
    FieldAdd(tx, p.x, q.x);
    FieldAdd(ty, p.y, q.y);
    FieldInvert(inverse, tx);  // tx is not zero: the x coordinates differ
    FieldElement lambda;
    FieldMultiply(lambda, ty, inverse);
    FieldElement x3;
    FieldSquare(x3, lambda);
    FieldAdd(x3, x3, lambda);
    FieldAdd(x3, x3, tx);
    FieldElement sum;
    FieldAdd(sum, p.x, x3);
    FieldElement y3;
    FieldMultiply(y3, lambda, sum);
    FieldAdd(y3, y3, x3);
    FieldAdd(p.y, y3, p.y);
    FieldCopy(p.x, x3);
}

void PointSubtract(CurvePoint& p, const CurvePoint& q) {
    CurvePoint negative;
    PointCopy(negative, q);
    PointNegate(negative);
    PointAdd(p, negative);
}

namespace {

// The digit of weight 2^(i-1) in the non-adjacent form of k, from the bits
// of 3k and k: +1, 0 or -1.
int NafDigit(const BigNumber& triple, const BigNumber& k, int i) {
    return NumBit(triple, i) - NumBit(k, i);
}

void AddDigitMultiple(CurvePoint& sum, int digit, const CurvePoint& p) {
    if (digit > 0) PointAdd(sum, p);
    if (digit < 0) PointSubtract(sum, p);
}

// The walk goes from the low end of the non-adjacent form, doubling a
// running multiple of the point, and adds or subtracts it at each non-zero
// digit, about one in three. multiple(i) is 2^i P, asked for in turn.
template <class Multiple>
void AddNafMultiples(CurvePoint& sum, const BigNumber& k, Multiple multiple) {
    PointSetInfinity(sum);
    if (NumCompareSmall(k, 0) == 0) return;
    BigNumber triple;
    NumMultiplySmall(triple, k, 3);
    const int top = NumBitLength(triple) - 1;
    for (int i = 1; i <= top; ++i) AddDigitMultiple(sum, NafDigit(triple, k, i), multiple(i - 1));
    // 3k gives k away.
    NumClear(triple);
}

// A BigNumber's widest value, times 3, has this many bits.
constexpr int kTripleBits = 16 * (sizeof(BigNumber::word) / sizeof(uint16_t) - 1) + 2;

// The doublings of the points multiplied last, P, 2P, 4P, ..., each made
// from the one before when a scalar first reaches it. The tests multiply
// one point by many scalars (a key by each r, and by n to see that it lies
// in the subgroup), so most walks find their doublings made. The reference
// runs on one thread: the tests that start threads run the library's code.
std::vector<CurvePoint>& DoublingsOf(const CurvePoint& p) {
    constexpr size_t kKeptPoints = 4;
    static std::vector<std::vector<CurvePoint>> kept;  // the last used first
    for (size_t i = 0; i < kept.size(); ++i) {
        const CurvePoint& start = kept[i].front();
        if (FieldEqual(start.x, p.x) && FieldEqual(start.y, p.y)) {
            std::rotate(kept.begin(), kept.begin() + i, kept.begin() + i + 1);
            return kept.front();
        }
    }
    if (kept.size() == kKeptPoints) kept.pop_back();
    kept.emplace(kept.begin());
    // Room for every doubling up front: the walk holds on to the last one
    // handed out while it asks for the next.
    kept.front().reserve(kTripleBits);
    kept.front().push_back(p);
    return kept.front();
}

// The one coefficient of an element of the subfield, 0 for zero.
uint16_t Constant(const FieldElement& e) { return FieldIsZero(e) ? 0 : e.word[1]; }

// A point over GF(2^15) doubles to another or to O, and the walks on them,
// n P for every one of the 32736 in the tests, keep meeting the same few
// points: each one's double is kept once made. A point over the big field,
// or one off the curve, is doubled as it comes.
void DoubleInWalk(CurvePoint& p) {
    if (FieldCount(p.x) > 1 || FieldCount(p.y) > 1) {
        PointDouble(p);
        return;
    }
    struct KnownDouble {
        bool made;
        uint16_t x, y, doubled_x, doubled_y;
    };
    // Two points at most have each x.
    static std::vector<std::array<KnownDouble, 2>> known(0x8000);
    const uint16_t x = Constant(p.x), y = Constant(p.y);
    for (KnownDouble& slot : known[x]) {
        if (slot.made && slot.x == x && slot.y == y) {
            FieldSetSmall(p.x, slot.doubled_x);
            FieldSetSmall(p.y, slot.doubled_y);
            return;
        }
        if (!slot.made) {
            PointDouble(p);
            slot = {true, x, y, Constant(p.x), Constant(p.y)};
            return;
        }
    }
    PointDouble(p);
}

}  // namespace

void PointMultiply(CurvePoint& p, const BigNumber& k) {
    std::vector<CurvePoint>& doublings = DoublingsOf(p);
    AddNafMultiples(p, k, [&](int i) -> const CurvePoint& {
        while (static_cast<int>(doublings.size()) <= i) {
            doublings.push_back(doublings.back());
            DoubleInWalk(doublings.back());
        }
        return doublings[i];
    });
}

void BaseMultiply(CurvePoint& p, const BigNumber& k) {
    static const std::vector<CurvePoint> doublings = [] {
        std::vector<CurvePoint> d(kTripleBits, BasePoint);
        for (int i = 1; i < kTripleBits; ++i) {
            d[i] = d[i - 1];
            PointDouble(d[i]);
        }
        return d;
    }();
    AddNafMultiples(p, k, [&](int i) -> const CurvePoint& { return doublings[i]; });
}

}  // namespace vorncrypt::reference
