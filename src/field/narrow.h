// What a field arithmetic without wide registers does with the work the
// curve hands it in bulk: independent products one after another, four
// elements side by side as four elements, and a linear map row by row. A
// field derives from Narrow<F>; one with wide registers (field/avx512.h)
// does each at once instead, so the curve is written once for all.
#ifndef VORNCRYPT_FIELD_NARROW_H
#define VORNCRYPT_FIELD_NARROW_H

#include <cstdint>

#include "bignum/ct.h"
#include "bignum/wipe.h"
#include "field/element.h"

namespace vorncrypt {

// Four elements side by side: a field's Quad, unless its registers hold
// four at once.
template <class E>
struct Lanes {
    E lane[4];
};

template <class F>
struct Narrow {
    // A Quad is four elements, not one register's lanes.
    static constexpr bool kLanesAtOnce = false;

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

    // A step whose products come four at a time keeps its elements in a
    // Quad, four lanes, and moves them between lanes with Pick, which a
    // wide field does within its registers.
    template <class E>
    static Lanes<E> Gather(const E& a0, const E& a1, const E& a2, const E& a3) {
        return Lanes<E>{{a0, a1, a2, a3}};
    }
    template <int i, class E>
    static E Lane(const Lanes<E>& q) {
        return q.lane[i];
    }
    // Lane k of the result is lane i_k of a for i_k < 4, else lane i_k - 4
    // of b.
    template <int i0, int i1, int i2, int i3, class E>
    static Lanes<E> Pick(const Lanes<E>& a, const Lanes<E>& b) {
        return Lanes<E>{{Picked<i0>(a, b), Picked<i1>(a, b), Picked<i2>(a, b), Picked<i3>(a, b)}};
    }
    // Written out lane by lane, for loops over lanes go through memory.
    template <class E>
    static Lanes<E> AddLanes(const Lanes<E>& a, const Lanes<E>& b) {
        return Lanes<E>{{F::Add(a.lane[0], b.lane[0]), F::Add(a.lane[1], b.lane[1]),
                         F::Add(a.lane[2], b.lane[2]), F::Add(a.lane[3], b.lane[3])}};
    }
    // mask ? a : b, the same mask for every lane.
    template <class E>
    static Lanes<E> SelectLanes(uint32_t mask, const Lanes<E>& a, const Lanes<E>& b) {
        return Lanes<E>{
            {F::Select(mask, a.lane[0], b.lane[0]), F::Select(mask, a.lane[1], b.lane[1]),
             F::Select(mask, a.lane[2], b.lane[2]), F::Select(mask, a.lane[3], b.lane[3])}};
    }
    // Lane k of the result is a_k b_k for the lanes k set in kUsed, a square
    // (given with b_k = a_k) for those also set in kSquares. The other
    // lanes hold whatever the field leaves there (zero here).
    template <unsigned kUsed, unsigned kSquares, class E>
    static Lanes<E> MultiplyLanes(const Lanes<E>& a, const Lanes<E>& b) {
        static_assert((kSquares & ~kUsed) == 0, "a square in a lane left out");
        return Lanes<E>{
            {LaneProduct<0, kUsed, kSquares>(a, b), LaneProduct<1, kUsed, kSquares>(a, b),
             LaneProduct<2, kUsed, kSquares>(a, b), LaneProduct<3, kUsed, kSquares>(a, b)}};
    }

    // The sum of rows[i] over the set bits i of a, a linear map given by
    // the images of z^0 .. z^255, every row read and taken or not by a mask.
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

private:
    template <int i, class E>
    static const E& Picked(const Lanes<E>& a, const Lanes<E>& b) {
        static_assert(i >= 0 && i < 8, "a lane of a or b");
        if constexpr (i < 4) {
            return a.lane[i];
        } else {
            return b.lane[i - 4];
        }
    }
    template <int k, unsigned kUsed, unsigned kSquares, class E>
    static E LaneProduct(const Lanes<E>& a, const Lanes<E>& b) {
        if constexpr ((kSquares >> k & 1) != 0) {
            return F::Square(a.lane[k]);
        } else if constexpr ((kUsed >> k & 1) != 0) {
            return F::Multiply(a.lane[k], b.lane[k]);
        } else {
            return F::Zero();
        }
    }
};

}  // namespace vorncrypt

#endif
