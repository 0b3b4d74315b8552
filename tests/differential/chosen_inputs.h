// Inputs at the edges of what the public-key operations take, built in the
// reference's terms: scalars around 0, n and 2^256, records that are no
// number, points of small order and values that are no point.
#ifndef VORNCRYPT_TESTS_DIFFERENTIAL_CHOSEN_INPUTS_H
#define VORNCRYPT_TESTS_DIFFERENTIAL_CHOSEN_INPUTS_H

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "reference/curve.h"
#include "reference/records.h"
#include "vorncrypt.h"

namespace vorncrypt::differential {

using reference::CurvePoint;

BigNumber Modulo(BigNumber a, const BigNumber& modulus);
BigNumber Small(uint32_t value);
NumberPair PairOf(const BigNumber& r, const BigNumber& s);
// 2^256 - 1, the largest number a caller may hand over.
BigNumber AllOnes();
// The same value, its count word raised to `count` over zero top words.
BigNumber Padded(BigNumber a, int count);
// The count word `count` over value words that are all 0xA5A5.
BigNumber CountOver(uint16_t count);
// The count word lowered to `count`; the words above it stay, past the count.
BigNumber Cut(BigNumber a, int count);

// In 1 .. n - 1.
BigNumber RandomScalar(std::mt19937_64& random);
// Any count word from 0 to 20 over random words; about one in seven is no
// number at all, and most of the rest have zero top words.
BigNumber RandomRecord(std::mt19937_64& random);

struct Named {
    std::string name;
    BigNumber number;
};

// 0, 1, n - 1, n, n + 1, 2^256 - 1; 0, 1, 5 and n - 1 with zero top words;
// n - 1 cut short by its count; count words of 0, 1, 15 and 16 over words
// that are not zero past the count.
std::vector<Named> SpecialScalars();

// Numbers that are not numbers to the library: 2^256, words above 16 that
// are not zero, count words of 17 and 18 over such words, of 19 (over such
// words and over zeros) and 0xFFFF.
std::vector<Named> InvalidNumbers();

// The smallest x (as an integer, at least 2) that has no point.
BigNumber NoPointX();

// k G + P, packed.
BigNumber PackedBaseMultiplePlus(const BigNumber& k, const CurvePoint& p);

// The order of a point over GF(2^15), a divisor of the cofactor 32736.
uint32_t SubfieldOrder(const CurvePoint& p);
// The first point over GF(2^15) of exactly this order, a divisor of the
// cofactor.
CurvePoint SubfieldPointOfOrder(uint32_t order);

// What the reference gives.
BigNumber ReferenceKey(const BigNumber& d);
NumberPair ReferencePair(const BigNumber& d, const BigNumber& k, const BigNumber& m);
BigNumber ReferenceValue(const BigNumber& q, const NumberPair& pair);
// x(P) as an integer, mod n.
BigNumber XModOrder(const CurvePoint& p);

// Packed points and records that are no usable public key: O, (0, sqrt b),
// values without a point, points of small order and G plus such a point,
// and the invalid numbers.
std::vector<Named> UnusableKeys();

}  // namespace vorncrypt::differential

#endif
