// The points the public-key operations start from.
#ifndef VORNCRYPT_PK_POINTS_H
#define VORNCRYPT_PK_POINTS_H

#include "curve/curve.h"
#include "vorncrypt.h"

namespace vorncrypt {

// p := k G.
void BaseMultiply(CurvePoint& p, const BigNumber& k);

// Unpacks a caller's public key. False for values that are no curve point
// and for O and (0, sqrt b): a key of such a point (every multiple has
// x = 0) would let anyone sign for it or learn the shared value.
bool UnpackPublicKey(CurvePoint& q, const BigNumber& packed);

}  // namespace vorncrypt

#endif
