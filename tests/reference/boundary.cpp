/*
 * Checks numbers and packed points from a caller, returning false for those it rejects.
 */
#include "reference/bignum.h"
#include "reference/pk.h"

namespace vorncrypt::reference {

bool ReadCallerNumber(BigNumber& copy, const BigNumber& from) {
    NumClear(copy);
    int count = from.word[0];
    // Bounds the count before it is used as an index.
    if (count > kNumCapacity) return false;
    while (count > 0 && from.word[count] == 0) --count;
    if (count > kNumBoundaryWords) return false;
    for (int i = 1; i <= count; ++i) copy.word[i] = from.word[i];
    copy.word[0] = static_cast<uint16_t>(count);
    return true;
}

bool UnpackPublicKey(CurvePoint& q, const BigNumber& packed) {
    PointUnpack(q, packed);
    if (PointIsInfinity(q)) return false;
    // The multiplication overwrites its operand, so a copy keeps q for the caller.
    CurvePoint check = q;
    PointMultiply(check, BaseOrder);
    return PointIsInfinity(check);
}

}  // namespace vorncrypt::reference
