// The public-key operations behind the exports: the tables' lifetime, key
// derivation, secret transport, signatures of the Nyberg-Rueppel kind with
// value recovery, and the pair text reader. Arguments are the caller's
// records; every input is read into a fixed-size copy first
// (pk/boundary.h), so an output may be the same record as an input. An
// invalid input, or missing tables, makes every output zero.
#ifndef VORNCRYPT_PK_PK_H
#define VORNCRYPT_PK_PK_H

#include <cstdint>

#include "vorncrypt.h"

namespace vorncrypt {

// Builds the tables the operations need: 0 on success (also when they exist
// already), 1 when memory ran out, with nothing kept.
int PublicKeyInit();
// Frees them; the operations then give zero outputs again.
void PublicKeyQuit();

// public_key := packed d G.
void MakePublicKey(BigNumber& public_key, const BigNumber& private_key);
// message := packed e G; one_time_in_shared_out: e in, x(e Q) out.
void EncodeSecret(const BigNumber& public_key, BigNumber& message,
                  BigNumber& one_time_in_shared_out);
// shared := x(d M), for a message M in the subgroup of order n.
void DecodeSecret(const BigNumber& private_key, const BigNumber& message, BigNumber& shared);

// pair := (r, s), r = (x(k G) + m) mod n, s = (k - d r) mod n. When r is
// zero, only the first member is written; the caller signs again with
// another k.
void SignValue(const BigNumber& private_key, const BigNumber& one_time, const BigNumber& value,
               NumberPair& pair);
// 1 when pair is a signature of value under the packed public key, else 0.
int VerifySignature(const BigNumber& public_key, const BigNumber& value, const NumberPair& pair);
// value := (r - x(s G + r Q)) mod n, the value a signature was made on.
void RecoverValue(const BigNumber& public_key, BigNumber& value, const NumberPair& pair);
void ClearPair(NumberPair& pair);

// Pair text: two counted hex numbers, the first becoming the pair's second
// member, the next its first. 1 when both were read.
int AssembleKeys(NumberPair& pair, const char* text);
// Characters used (4 count + 2) on success, 0 on failure.
int ReadHexNumber(BigNumber& number, const char* text);
// 1 and *out set on success, 0 with *out untouched when the text ends
// inside the field.
int ReadHexDigits(uint32_t& out, const char* text, int length);

}  // namespace vorncrypt

#endif
