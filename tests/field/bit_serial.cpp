/*
 * Multiplies by shift and conditional XOR modulo z^255 + z^52 + 1. The power and the trace are
 * repeated calls of that product, so they stand or fall with it.
 */
#include "bit_serial.h"

namespace vorncrypt {
namespace {

constexpr uint64_t kTopBit = uint64_t{1} << 63;

bool Bit(const FieldElement& a, int i) { return (a.w[i / 64] >> (i % 64)) & 1; }

// z^255 = z^52 + 1 takes bit 255 down.
void FoldTopBit(FieldElement& a) {
    if (a.w[3] & kTopBit) {
        a.w[3] ^= kTopBit;
        a.w[0] ^= (uint64_t{1} << 52) | 1;
    }
}

void TimesZ(FieldElement& a) {
    // Goes from the top word down, so each word takes bit 63 of the one below before that is
    // shifted.
    for (int k = 3; k > 0; --k) a.w[k] = (a.w[k] << 1) | (a.w[k - 1] >> 63);
    a.w[0] <<= 1;
    FoldTopBit(a);
}

}  // namespace

// Horner's rule on the bits of b, from bit 255 down.
FieldElement BitSerialProduct(const FieldElement& a, const FieldElement& b) {
    FieldElement reduced = a;
    // With bit 255 clear here, the XORs below leave it clear in the product, and the next shift
    // loses nothing.
    FoldTopBit(reduced);
    FieldElement product{};
    for (int i = 255; i >= 0; --i) {
        TimesZ(product);
        if (Bit(b, i)) {
            for (int k = 0; k < 4; ++k) product.w[k] ^= reduced.w[k];
        }
    }
    return product;
}

FieldElement BitSerialPower(const FieldElement& a, int exponent) {
    FieldElement power{{1, 0, 0, 0}};
    for (int i = 0; i < exponent; ++i) power = BitSerialProduct(power, a);
    return power;
}

FieldElement BitSerialTrace(const FieldElement& a) {
    FieldElement sum{}, conjugate = a;
    for (int i = 0; i < 255; ++i) {
        for (int k = 0; k < 4; ++k) sum.w[k] ^= conjugate.w[k];
        conjugate = BitSerialProduct(conjugate, conjugate);
    }
    // The first conjugate is a itself, which may still have bit 255 set.
    FoldTopBit(sum);
    return sum;
}

}  // namespace vorncrypt
