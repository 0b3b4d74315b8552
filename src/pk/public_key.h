// The points that callers hand over: public keys and messages.
#ifndef VORNCRYPT_PK_PUBLIC_KEY_H
#define VORNCRYPT_PK_PUBLIC_KEY_H

#include "bignum/uint256.h"
#include "curve/point.h"
#include "curve/tables.h"
#include "vorncrypt.h"

namespace vorncrypt {

// A usable public key is a point of the subgroup of order n other than O.
// Anything else is refused: values that are no point, O and (0, sqrt b),
// whose multiples all have x = 0, and points of small order, for which
// pairs could be forged and shared values guessed. Fills q's orbit; false
// for a refused or invalid key.
bool ReadPublicKey(PointOrbit& q, const BigNumber& public_key, const CurveTables& tables);

// A message of the secret transport: the same, for a packed value already
// read. O is refused too, as it shares nothing.
bool ReadMessagePoint(PointOrbit& m, const Uint256& packed, const CurveTables& tables);

}  // namespace vorncrypt

#endif
