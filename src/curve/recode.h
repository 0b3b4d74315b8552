// Scalars rewritten for the multiplication algorithms. The recodings of
// secret scalars are constant-time; the phi-adic one is for public scalars.
#ifndef VORNCRYPT_CURVE_RECODE_H
#define VORNCRYPT_CURVE_RECODE_H

#include <cstdint>

#include "bignum/uint256.h"
#include "curve/point.h"
#include "curve/tables.h"

namespace vorncrypt {

// The ladder's scalars all have their top bit at 241.
constexpr int kLadderTopBit = 241;

// For k below n: k + n or k + 2n, whichever has bit 241 as its top bit
// (n lies between 2^240 and 2^241). On points of order n it multiplies as k
// does, and its fixed length gives the ladder a fixed number of steps.
Uint256 LadderScalar(const Uint256& k);

// For k below n: the comb's 49 windows v_j of 5 bits, each standing for the
// odd digit d_j = 2 v_j - 31, with sum of d_j 2^(5 j) = k or k + n,
// whichever is odd (the same multiple of G).
void CombWindows(uint8_t (&windows)[kCombWindows], const Uint256& k);

// For a public r: digits d_i with r P = sum of d_i phi^i(P) for every point
// P, |d_i| < 2^16. phi satisfies phi^2 - 33 phi + 2^15 = 0, so r has a
// phi-adic expansion with digits below 2^14 in size, and phi^17 = 1 folds
// it into 17 places.
void PhiDigits(int32_t (&digits)[kOrbitSize], const Uint256& r);

}  // namespace vorncrypt

#endif
