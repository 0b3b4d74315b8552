// Square roots and the quadratic z^2 + z = q. In GF(2^255) squaring is a
// bijection of order 255, so both are fixed chains of 254 squarings.
#include "reference/field.h"

namespace vorncrypt::reference {

int FieldLowBit(const FieldElement& p) { return FieldIsZero(p) ? 0 : p.word[1] & 1; }

// c^(2^254) is the square root, as (c^(2^254))^2 = c^(2^255) = c.
void FieldSqrtSmall(FieldElement& p, uint16_t c) {
    FieldSetSmall(p, c & 0x7FFFu);
    for (int i = 0; i < 127; ++i) {
        FieldSquare(p, p);
        FieldSquare(p, p);
    }
}

// The half-trace, the sum of q^(4^i) for i = 0 .. 127, solves p^2 + p = q
// exactly when the trace of q, its low bit in this basis, is zero.
int FieldSolveQuadratic(FieldElement& p, const FieldElement& q) {
    if (FieldLowBit(q) != 0) return 1;
    FieldCopy(p, q);
    for (int i = 0; i < 127; ++i) {
        FieldSquare(p, p);
        FieldSquare(p, p);
        FieldAdd(p, p, q);
    }
    return 0;
}

}  // namespace vorncrypt::reference
