// GF(2^255) as GF(2)[z]/(z^255 + z^52 + 1), a basis made for carry-less
// multiplication. An element is 256 bits in four 64-bit words, least
// significant first, bit i the coefficient of z^i. Bit 255 may be set: as
// z^255 = z^52 + 1, the arithmetic may leave that redundant form, and
// FieldCanonical takes it away. Everything here runs in constant time.
#ifndef VORNCRYPT_FIELD_ELEMENT_H
#define VORNCRYPT_FIELD_ELEMENT_H

#include <cstdint>

#include "bignum/uint256.h"

namespace vorncrypt {

// The reduction polynomial's middle term.
constexpr int kFieldMiddleTerm = 52;

struct FieldElement {
    uint64_t w[4];
};

// The same element with bit 255 clear.
FieldElement FieldCanonical(const FieldElement& a);
// All ones when a and b are the same element, else zero.
uint32_t FieldMaskIfEqual(const FieldElement& a, const FieldElement& b);
uint32_t FieldMaskIfZero(const FieldElement& a);
// The trace of a over GF(2): 0 or 1.
uint32_t FieldTrace(const FieldElement& a);

// The sum of rows[i] over the set bits i of a: a linear map given by the
// images of z^0 .. z^255. Its time and memory accesses depend on a, so it
// serves public values only.
FieldElement FieldApplyPublicMap(const FieldElement (&rows)[256], const FieldElement& a);

// The tower form of the library's boundary, GF(2^15)[t]/(t^17 + t^3 + 1)
// over GF(2)[a]/(a^15 + a + 1): an element is the integer whose bits
// 15 j .. 15 j + 14 are the coefficient of t^j. The conversions are fixed
// linear maps, applied to every bit with masks.
FieldElement FieldFromTower(const Uint256& tower);
Uint256 FieldToTower(const FieldElement& a);
// The first for public values, in time that depends on them.
FieldElement FieldFromPublicTower(const Uint256& tower);
// From the 17 coefficients of t^0 .. t^16, each below 2^15.
FieldElement FieldFromTowerCoefficients(const uint16_t (&coefficients)[17]);

}  // namespace vorncrypt

#endif
