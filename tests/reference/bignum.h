// The reference big numbers: unsigned integers in the BigNumber record, word
// 0 the count of significant words, words 1 .. count the value, least
// significant first. Plain, variable-time long arithmetic: the statement of
// what the library's fixed-size, constant-time arithmetic must agree with.
#ifndef VORNCRYPT_TESTS_REFERENCE_BIGNUM_H
#define VORNCRYPT_TESTS_REFERENCE_BIGNUM_H

#include <cstdint>

#include "vorncrypt.h"

namespace vorncrypt::reference {

// Value words a record can hold: numbers stay below 2^288.
constexpr int kNumCapacity = 18;
// Words a number handed to the library may have: below 2^256.
constexpr int kNumBoundaryWords = 16;

inline int NumCount(const BigNumber& p) { return p.word[0]; }

void NumClear(BigNumber& p);
// Drops zero top words.
void NumNormalise(BigNumber& p);
void NumCopy(BigNumber& destination, const BigNumber& source);
int NumCompare(const BigNumber& p, const BigNumber& q);
int NumCompareSmall(const BigNumber& p, uint32_t u);
int NumBitLength(const BigNumber& p);
int NumBit(const BigNumber& p, int i);
uint16_t NumLowWord(const BigNumber& p);

void NumAdd(BigNumber& u, const BigNumber& v);
void NumAddSmall(BigNumber& p, uint16_t a);
// Requires u >= v.
void NumSubtract(BigNumber& u, const BigNumber& v);
// 1 <= s <= 15 for both shifts.
void NumShiftLeft(BigNumber& p, int s);
void NumShiftRight(BigNumber& p, int s);
void NumMultiplySmall(BigNumber& p, const BigNumber& q, uint16_t d);

// u := u mod v. Requires v > 0 and u of at most 17 words.
void NumRemainder(BigNumber& u, const BigNumber& v);
// u := (v * w) mod m. Requires m > 0; u may be any of v, w and m.
void NumMulMod(BigNumber& u, const BigNumber& v, const BigNumber& w, const BigNumber& m);

}  // namespace vorncrypt::reference

#endif
