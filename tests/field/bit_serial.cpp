#include "bit_serial.h"

#include <algorithm>
#include <array>

namespace vorncrypt {
namespace {

constexpr uint64_t kTopBit = uint64_t{1} << 63;

bool Bit(const FieldElement& a, int i) { return (a.w[i / 64] >> (i % 64)) & 1; }

// The highest set bit, -1 for none.
int TopBit(const FieldElement& a) {
    int i = 255;
    while (i >= 0 && !Bit(a, i)) --i;
    return i;
}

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

// Squaring is linear in characteristic 2: a^2 is the sum of z^(2 i) over
// the set bits i of a, each power made once by shifting and folding (so
// that none has bit 255 set). The trace takes 254 squares of each element.
FieldElement Square(const FieldElement& a) {
    static const std::array<FieldElement, 256> even_powers = [] {
        std::array<FieldElement, 256> powers{};
        FieldElement power{{1, 0, 0, 0}};
        for (FieldElement& even : powers) {
            even = power;
            TimesZ(power);
            TimesZ(power);
        }
        return powers;
    }();
    FieldElement square{};
    for (int i = 0; i < 256; ++i) {
        if (Bit(a, i)) {
            for (int k = 0; k < 4; ++k) square.w[k] ^= even_powers[i].w[k];
        }
    }
    return square;
}

}  // namespace

// Horner's rule on the bits of one factor, from its top set bit down: the
// bits above it would only double a zero product. The factor with the
// lower top bit takes the fewest steps; the tests multiply many sparse
// elements, powers of z among them.
FieldElement BitSerialProduct(const FieldElement& a, const FieldElement& b) {
    const int top_a = TopBit(a), top_b = TopBit(b);
    const FieldElement& multiplier = top_b <= top_a ? b : a;
    FieldElement reduced = top_b <= top_a ? a : b;
    FoldTopBit(reduced);
    FieldElement product{};
    for (int i = std::min(top_a, top_b); i >= 0; --i) {
        TimesZ(product);
        if (Bit(multiplier, i)) {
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
        conjugate = Square(conjugate);
    }
    FoldTopBit(sum);
    return sum;
}

}  // namespace vorncrypt
