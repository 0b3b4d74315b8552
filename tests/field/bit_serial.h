// GF(2^255) in the trinomial basis one bit at a time: products by shifting
// and adding modulo z^255 + z^52 + 1, written from the definition alone and
// sharing nothing with the library's arithmetic.
#ifndef VORNCRYPT_TESTS_FIELD_BIT_SERIAL_H
#define VORNCRYPT_TESTS_FIELD_BIT_SERIAL_H

#include "field/element.h"

namespace vorncrypt {

// a b, for elements in either form; the result has bit 255 clear.
FieldElement BitSerialProduct(const FieldElement& a, const FieldElement& b);
FieldElement BitSerialPower(const FieldElement& a, int exponent);
// The sum of the conjugates a^(2^i), i = 0 .. 254: the element 0 or 1.
FieldElement BitSerialTrace(const FieldElement& a);

}  // namespace vorncrypt

#endif
