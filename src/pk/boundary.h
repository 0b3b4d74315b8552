// Numbers as callers hand them over and get them back. Every public-key
// operation reads its inputs into fixed-size copies first, so nothing it
// does later can read past a record, and outputs may share storage with
// inputs. A number is invalid when its count word is above 18 (the value
// would lie past the record) or its value is 2^256 or more.
#ifndef VORNCRYPT_PK_BOUNDARY_H
#define VORNCRYPT_PK_BOUNDARY_H

#include <cstdint>

#include "bignum/uint256.h"
#include "vorncrypt.h"

namespace vorncrypt {

// A public number; false when it is invalid.
bool ReadPublicNumber(Uint256& value, const BigNumber& from);

// A secret, count word included: every word of the record is read and
// masked by the count. The result is a mask, all ones when the record holds
// a number; when it does not, value is to be ignored and the outputs made
// zero by the mask.
uint32_t ReadSecretNumber(Uint256& value, const BigNumber& from);

// All 19 words of the record: the normalised value and zeros above it, the
// count found without a branch.
void WriteNumber(BigNumber& record, const Uint256& value);

// The zero record.
void ClearNumber(BigNumber& record);

}  // namespace vorncrypt

#endif
