// Points as single numbers: O packs to 0, (0, sqrt b) to 1, any other point
// to 2x + ybit, with x in the tower form and ybit = Tr(y/x) = Tr(lambda + x).
#ifndef VORNCRYPT_CURVE_COMPRESS_H
#define VORNCRYPT_CURVE_COMPRESS_H

#include "bignum/uint256.h"
#include "curve/engine.h"
#include "curve/point.h"
#include "curve/tables.h"

namespace vorncrypt {

// Constant-time; the point (0, 0) that stands for O packs to 0.
Uint256 PackPoint(const AffinePoint& p);
// Public: the point a packed value stands for.
Unpacked UnpackPoint(AffinePoint& p, const Uint256& packed, const CurveTables& tables);

}  // namespace vorncrypt

#endif
