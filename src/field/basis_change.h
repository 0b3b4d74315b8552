// The isomorphism between the tower form and the trinomial basis, as two
// 255 x 255 bit matrices, and the trace in the trinomial basis. Generated
// by tests/field/derive_basis, which states how; a test derives them again.
#ifndef VORNCRYPT_FIELD_BASIS_CHANGE_H
#define VORNCRYPT_FIELD_BASIS_CHANGE_H

#include <cstdint>

namespace vorncrypt {

constexpr int kFieldBits = 255;

// Row i: the trinomial-basis element of tower bit i.
extern const uint64_t kTowerToTrinomial[kFieldBits][4];
// Row i: the tower form of z^i.
extern const uint64_t kTrinomialToTower[kFieldBits][4];
// Bit i: the trace of z^i, for i = 0 .. 255 (z^255 counting as z^52 + 1).
extern const uint64_t kTraceOfBasis[4];

}  // namespace vorncrypt

#endif
