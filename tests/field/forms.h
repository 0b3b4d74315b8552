// The library's fixed-size numbers and field elements beside the
// reference's records: conversions through the tower form of the
// boundary, both forms of an element, and how the tests compare and print
// them.
#ifndef VORNCRYPT_TESTS_FIELD_FORMS_H
#define VORNCRYPT_TESTS_FIELD_FORMS_H

#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "bignum/uint256.h"
#include "field/element.h"
#include "fixed_numbers.h"
#include "reference/field.h"
#include "vorncrypt.h"

namespace vorncrypt {

// A normalised number below 2^256, both ways.
Uint256 ToUint256(const BigNumber& n);
BigNumber ToBigNumber(const Uint256& a);

// Elements through the tower form, the integer of the boundary.
FieldElement FromReference(const reference::FieldElement& e);
reference::FieldElement ToReference(const FieldElement& a);

// z^i for 0 <= i < 256; z^255 is the redundant form of z^52 + 1.
FieldElement Monomial(int i);
// The same element in its other form: with bit 255 flipped and z^52 + 1
// added, as z^255 + z^52 + 1 is zero.
FieldElement OtherForm(const FieldElement& a);
// Uniform below 2^255.
FieldElement RandomElement(std::mt19937_64& random);
// a, in its other form half of the time.
FieldElement EitherForm(std::mt19937_64& random, const FieldElement& a);

// a + b word by word, which keeps the forms apart; and equality as bits.
FieldElement BitwiseSum(const FieldElement& a, const FieldElement& b);
bool BitForBit(const FieldElement& a, const FieldElement& b);

// The same element, whatever the forms.
::testing::AssertionResult SameElement(const FieldElement& actual, const FieldElement& expected);

void PrintTo(const FieldElement& a, std::ostream* out);

}  // namespace vorncrypt

#endif
