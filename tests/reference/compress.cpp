#include "reference/bignum.h"
#include "reference/curve.h"

namespace vorncrypt::reference {
namespace {

// Packed points of normalised x coordinates are below 2^256.
constexpr int kPackedBits = 256;

}  // namespace

int PointYBit(const CurvePoint& p) {
    FieldElement inverse;
    if (FieldInvert(inverse, p.x) != 0) return 0;
    FieldElement ratio;
    FieldMultiply(ratio, p.y, inverse);
    return FieldLowBit(ratio);
}

void PointPack(const CurvePoint& p, BigNumber& k) {
    if (!FieldIsZero(p.x)) {
        FieldToNumber(p.x, k);
        NumShiftLeft(k, 1);
        NumAddSmall(k, static_cast<uint16_t>(PointYBit(p)));
        return;
    }
    NumClear(k);
    if (!FieldIsZero(p.y)) NumAddSmall(k, 1);
}

void PointUnpack(CurvePoint& p, const BigNumber& k) {
    if (NumBitLength(k) > kPackedBits) {
        PointSetInfinity(p);
        return;
    }
    const int ybit = NumBit(k, 0);
    BigNumber half;
    NumCopy(half, k);
    NumShiftRight(half, 1);
    NumberToField(p.x, half);
    NumClear(half);
    if (FieldIsZero(p.x) && ybit == 0) {
        PointSetInfinity(p);
        return;
    }
    // An x without a point must not leave y unwritten for the caller to
    // compute with: such a value stands for O.
    if (PointSolveY(p, ybit) == 0) PointSetInfinity(p);
}

int PointSolveY(CurvePoint& p, int ybit) { return PointSolveYWithB(p, ybit, CurveB); }

// With y = x z the equation becomes z^2 + z = x + b/x^2, whose two roots z
// and z + 1 give the two points with this x; y/x = z, so the root is picked
// by the same bit PointYBit reads. x^3 = b leaves only z = 0 and z = 1.
int PointSolveYWithB(CurvePoint& p, int ybit, uint16_t b) {
    const FieldElement& x = p.x;
    if (FieldIsZero(x)) {
        FieldSqrtSmall(p.y, b);
        return 1;
    }
    FieldElement b_element;
    FieldSetSmall(b_element, b);
    FieldElement square;
    FieldElement alpha;
    FieldSquare(square, x);
    FieldMultiply(alpha, square, x);
    FieldAdd(alpha, alpha, b_element);
    int found = 1;
    if (FieldIsZero(alpha)) {
        if (ybit != 0) {
            FieldCopy(p.y, x);
        } else {
            p.y.word[0] = 0;
        }
    } else {
        FieldDivideSmall(square, b);
        FieldInvert(alpha, square);  // b / x^2
        FieldElement beta;
        FieldAdd(beta, x, alpha);
        FieldElement z;
        if (FieldSolveQuadratic(z, beta) != 0) {
            found = 0;
        } else {
            if (FieldLowBit(z) != ybit) {
                FieldElement one;
                FieldSetSmall(one, 1);
                FieldAdd(z, z, one);
            }
            FieldMultiply(p.y, x, z);
        }
        FieldClear(beta);
        FieldClear(z);
    }
    FieldClear(alpha);
    FieldClear(square);
    return found;
}

}  // namespace vorncrypt::reference
