// Field elements as integers: the 15 bits of each coefficient follow one
// another with no gaps, constant coefficient lowest.
#include "reference/bignum.h"
#include "reference/field.h"

namespace vorncrypt::reference {

void FieldToNumber(const FieldElement& p, BigNumber& k) {
    NumClear(k);
    for (int i = p.word[0]; i >= 1; --i) {
        NumShiftLeft(k, 15);
        NumAddSmall(k, p.word[i]);
    }
}

void NumberToField(FieldElement& p, const BigNumber& k) {
    BigNumber rest;
    NumCopy(rest, k);
    int count = 0;
    while (NumCount(rest) != 0) {
        p.word[++count] = NumLowWord(rest) & 0x7FFFu;
        NumShiftRight(rest, 15);
    }
    p.word[0] = static_cast<uint16_t>(count);
    NumClear(rest);
}

}  // namespace vorncrypt::reference
