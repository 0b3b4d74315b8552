// Remainder and modular product: the arithmetic modulo the base point's
// order that signatures need.
#include "reference/bignum.h"

namespace vorncrypt::reference {

// Binary long division. The divisor is shifted up until it covers u, then
// back down one bit at a time, subtracting wherever it fits. With u of at
// most 17 words the shifted divisor always fits in 18.
void NumRemainder(BigNumber& u, const BigNumber& v) {
    BigNumber t;
    NumCopy(t, v);
    int shift = 0;
    while (NumCompare(u, t) > 0) {
        NumShiftLeft(t, 1);
        ++shift;
    }
    for (;;) {
        if (NumCompare(t, u) > 0) {
            if (shift == 0) break;
            NumShiftRight(t, 1);
            --shift;
        } else {
            NumSubtract(u, t);
        }
    }
}

// Shift-and-add over every bit of v's words, lowest first, keeping both the
// sum and the running multiple of w reduced. u is written only at the end,
// so it may be any of the operands.
void NumMulMod(BigNumber& u, const BigNumber& v, const BigNumber& w, const BigNumber& m) {
    BigNumber sum;
    BigNumber multiple;
    NumClear(sum);
    NumCopy(multiple, w);
    for (int i = 1; i <= v.word[0]; ++i) {
        const uint16_t word = v.word[i];
        for (int bit = 0; bit < 16; ++bit) {
            if ((word >> bit) & 1u) {
                NumAdd(sum, multiple);
                NumRemainder(sum, m);
            }
            NumShiftLeft(multiple, 1);
            NumRemainder(multiple, m);
        }
    }
    NumCopy(u, sum);
    NumClear(sum);
    NumClear(multiple);
}

}  // namespace vorncrypt::reference
