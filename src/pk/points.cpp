#include "pk/points.h"

#include "curve/compress.h"
#include "curve/domain.h"

namespace vorncrypt {

void BaseMultiply(CurvePoint& p, const BigNumber& k) {
    PointCopy(p, BasePoint);
    PointMultiply(p, k);
}

// Unpacking gives O for every value without a point, so a usable key is
// exactly one whose point has x != 0.
bool UnpackPublicKey(CurvePoint& q, const BigNumber& packed) {
    PointUnpack(q, packed);
    return !FieldIsZero(q.x);
}

}  // namespace vorncrypt
