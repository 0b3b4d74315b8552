// The reference public-key operations, with the same arguments and results
// as the library's exports: the plainest statement of what each computes,
// in the reference's affine, variable-time arithmetic. Differential tests
// hold the library to these, bit for bit.
#ifndef VORNCRYPT_TESTS_REFERENCE_PK_H
#define VORNCRYPT_TESTS_REFERENCE_PK_H

#include "reference/curve.h"
#include "vorncrypt.h"

namespace vorncrypt::reference {

// Copies `from` without its zero top words. False, with `copy` cleared, when
// the count word is above 18 or the number needs more than 16 words.
bool ReadCallerNumber(BigNumber& copy, const BigNumber& from);

// Unpacks a public key. False for values that are no curve point, for O
// and for every point outside the subgroup of order n (n Q != O).
bool UnpackPublicKey(CurvePoint& q, const BigNumber& packed);

void MakePublicKey(BigNumber& public_key, const BigNumber& private_key);
void EncodeSecret(const BigNumber& public_key, BigNumber& message,
                  BigNumber& one_time_in_shared_out);
void DecodeSecret(const BigNumber& private_key, const BigNumber& message, BigNumber& shared);

void SignValue(const BigNumber& private_key, const BigNumber& one_time, const BigNumber& value,
               NumberPair& pair);
int VerifySignature(const BigNumber& public_key, const BigNumber& value, const NumberPair& pair);
void RecoverValue(const BigNumber& public_key, BigNumber& value, const NumberPair& pair);

}  // namespace vorncrypt::reference

#endif
