// Building and drawing BigNumber and FieldElement records for the tests.
#ifndef VORNCRYPT_TESTS_RECORDS_H
#define VORNCRYPT_TESTS_RECORDS_H

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <random>

#include "reference/field.h"
#include "vorncrypt.h"

// A number from its value words, least significant first (the count is
// their number, so leave no zero top word unless that is the point).
BigNumber Num(std::initializer_list<uint16_t> words);
BigNumber NumFromU64(uint64_t value);
// A normalised number of exactly `words` words (0 gives zero).
BigNumber RandomNum(std::mt19937_64& random, int words);
// A normalised number below 2^bits.
BigNumber RandomNumBits(std::mt19937_64& random, int bits);

// An element from its coefficients, constant first.
vorncrypt::reference::FieldElement Elem(std::initializer_list<uint16_t> coefficients);
// A normalised element of up to 17 coefficients, never zero.
vorncrypt::reference::FieldElement RandomNonZeroElem(std::mt19937_64& random);
vorncrypt::reference::FieldElement RandomElem(std::mt19937_64& random);

// a + b and a - b (a >= b) as numbers, by the reference's long arithmetic.
BigNumber Plus(BigNumber a, const BigNumber& b);
BigNumber Minus(BigNumber a, const BigNumber& b);

// Compare the value parts only: words above the count are not part of it.
bool operator==(const BigNumber& a, const BigNumber& b);
std::ostream& operator<<(std::ostream& out, const BigNumber& n);

namespace vorncrypt::reference {
bool operator==(const FieldElement& a, const FieldElement& b);
std::ostream& operator<<(std::ostream& out, const FieldElement& e);
}  // namespace vorncrypt::reference

#endif
