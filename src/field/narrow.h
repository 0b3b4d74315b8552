// What a field arithmetic without wide registers does with the work the
// curve hands it in bulk: independent products one after another, and a
// linear map row by row. A field derives from Narrow<F>; one with wide
// registers (field/avx512.h) does each at once instead, so the curve is
// written once for all.
#ifndef VORNCRYPT_FIELD_NARROW_H
#define VORNCRYPT_FIELD_NARROW_H

#include <cstdint>

#include "bignum/ct.h"
#include "bignum/wipe.h"
#include "field/element.h"

namespace vorncrypt {

template <class F>
struct Narrow {
    // MultiplyTogether<kSquares>(r, a, b): r[i] := a[i] b[i] for i < n,
    // all independent; the last kSquares are squares, given with
    // b[i] = a[i], which a field may take as the cheaper squaring. No
    // output may be an input.
    template <int kSquares, class E, int n>
    static void MultiplyTogether(E (&r)[n], const E (&a)[n], const E (&b)[n]) {
        static_assert(kSquares <= n, "more squares than products");
        for (int i = 0; i < n - kSquares; ++i) r[i] = F::Multiply(a[i], b[i]);
        for (int i = n - kSquares; i < n; ++i) r[i] = F::Square(a[i]);
    }

    // The sum of rows[i] over the set bits i of a, a linear map given by the
    // images of z^0 .. z^255, every row read and taken or not by a mask.
    template <class E>
    static E ApplyMap(const FieldElement (&rows)[256], const E& a) {
        FieldElement bits;
        F::Store(bits, a);
        E sum = F::Zero();
        for (int k = 0; k < 4; ++k) {
            uint64_t word = bits.w[k];
            for (int b = 0; b < 64; ++b, word >>= 1) {
                const uint32_t mask = MaskOfBit(static_cast<uint32_t>(word & 1));
                sum = F::Add(sum, F::Mask(mask, F::Load(rows[64 * k + b])));
            }
        }
        WipeRecord(bits);
        return sum;
    }
};

}  // namespace vorncrypt

#endif
