// The field arithmetic on AVX-512's carry-less multiply (VPCLMULQDQ on zmm,
// with AVX-512F, VL, BW and VBMI2), on 64-bit x86. A single product or
// square is the carry-less field's own: one VPCLMULQDQ on zmm costs what one
// on xmm does, so one product is no faster. What is faster is several at
// once: MultiplyTogether and a Quad put each product in its own 128-bit
// lanes, two of them on ymm and three or four on zmm, and run the same
// products and fold on every lane at the price of one. Included only by the
// engine's
// translation unit compiled for these instructions, which runs only where
// the processor and the operating system have them.
#ifndef VORNCRYPT_FIELD_AVX512_H
#define VORNCRYPT_FIELD_AVX512_H

// GCC 12's AVX-512 intrinsics start some results from an undefined register
// that its own -Wuninitialized and -Wmaybe-uninitialized then report
// wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif

#include <cstdint>

#include "bignum/ct.h"
#include "bignum/wipe.h"
#include "field/clmul.h"

namespace vorncrypt {
namespace {

// AVX's ymm, two elements in four registers.
struct Ymm {
    using Register = __m256i;

    template <int selector>
    static Register Product(Register a, Register b) {
        return _mm256_clmulepi64_epi128(a, b, selector);
    }
    static Register Xor(Register a, Register b) { return _mm256_xor_si256(a, b); }
    static Register Up8(Register a) { return _mm256_bslli_epi128(a, 8); }
    static Register Down8(Register a) { return _mm256_bsrli_epi128(a, 8); }
    template <int n>
    static Register Shifted(Register words, Register below) {
        return _mm256_shldi_epi64(words, below, n);
    }
    template <int n>
    static Register Right(Register a) {
        return _mm256_srli_epi64(a, n);
    }
    static Register Middle(Register a, Register b) {
        return _mm256_castpd_si256(
            _mm256_shuffle_pd(_mm256_castsi256_pd(a), _mm256_castsi256_pd(b), 0x5));
    }

    static Register Lanes(__m128i first, __m128i second) {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
    }
    template <int lane>
    static __m128i Lane(Register a) {
        return _mm256_extracti128_si256(a, lane);
    }
};

// AVX-512's zmm, four elements in four registers.
struct Zmm {
    using Register = __m512i;

    template <int selector>
    static Register Product(Register a, Register b) {
        return _mm512_clmulepi64_epi128(a, b, selector);
    }
    static Register Xor(Register a, Register b) { return _mm512_xor_si512(a, b); }
    static Register Up8(Register a) { return _mm512_bslli_epi128(a, 8); }
    static Register Down8(Register a) { return _mm512_bsrli_epi128(a, 8); }
    template <int n>
    static Register Shifted(Register words, Register below) {
        return _mm512_shldi_epi64(words, below, n);
    }
    template <int n>
    static Register Right(Register a) {
        return _mm512_srli_epi64(a, n);
    }
    static Register Middle(Register a, Register b) {
        return _mm512_castpd_si512(
            _mm512_shuffle_pd(_mm512_castsi512_pd(a), _mm512_castsi512_pd(b), 0x55));
    }

    static Register Lanes(__m128i x0, __m128i x1, __m128i x2, __m128i x3) {
        return _mm512_inserti64x4(_mm512_castsi256_si512(Ymm::Lanes(x0, x1)), Ymm::Lanes(x2, x3),
                                  1);
    }
    template <int lane>
    static __m128i Lane(Register a) {
        return _mm512_extracti32x4_epi32(a, lane);
    }
};

struct Avx512Field : ClmulField {
    // Two rows a step, one in each half of a zmm register, each taken by
    // the opmask its bit of a gives: half the steps, and a masked XOR in
    // place of a load, a mask and a sum for each row.
    static Element ApplyMap(const FieldElement (&rows)[256], const Element& a) {
        FieldElement bits;
        Store(bits, a);
        __m512i sum = _mm512_setzero_si512();
        for (int k = 0; k < 4; ++k) {
            uint64_t word = bits.w[k];
            for (int b = 0; b < 64; b += 2, word >>= 2) {
                const auto take = static_cast<__mmask8>(
                    (0x0Fu & MaskOfBit(static_cast<uint32_t>(word & 1))) |
                    (0xF0u & MaskOfBit(static_cast<uint32_t>((word >> 1) & 1))));
                sum = _mm512_mask_xor_epi64(sum, take, sum, _mm512_loadu_si512(rows[64 * k + b].w));
            }
        }
        WipeRecord(bits);
        const __m256i halves =
            _mm256_xor_si256(_mm512_castsi512_si256(sum), _mm512_extracti64x4_epi64(sum, 1));
        return Element{_mm256_castsi256_si128(halves), _mm256_extracti128_si256(halves, 1)};
    }

    // Four elements in the lanes of two zmm registers, bits 0 .. 127 of
    // each in one and 128 .. 255 in the other, which stay there from one
    // step to the next: lanes move by one permutation each, not through
    // memory.
    struct Quad {
        __m512i lo, hi;
    };
    static constexpr bool kLanesAtOnce = true;

    static Quad Gather(const Element& a0, const Element& a1, const Element& a2, const Element& a3) {
        return Quad{Zmm::Lanes(a0.lo, a1.lo, a2.lo, a3.lo), Zmm::Lanes(a0.hi, a1.hi, a2.hi, a3.hi)};
    }
    template <int i>
    static Element Lane(const Quad& q) {
        return Element{Zmm::Lane<i>(q.lo), Zmm::Lane<i>(q.hi)};
    }
    template <int i0, int i1, int i2, int i3>
    static Quad Pick(const Quad& a, const Quad& b) {
        static_assert(((i0 | i1 | i2 | i3) & ~7) == 0, "a lane of a or b");
        // The 64-bit words of a, then of b, by number.
        const __m512i words = _mm512_set_epi64(2 * i3 + 1, 2 * i3, 2 * i2 + 1, 2 * i2, 2 * i1 + 1,
                                               2 * i1, 2 * i0 + 1, 2 * i0);
        return Quad{_mm512_permutex2var_epi64(a.lo, words, b.lo),
                    _mm512_permutex2var_epi64(a.hi, words, b.hi)};
    }
    static Quad AddLanes(const Quad& a, const Quad& b) {
        return Quad{_mm512_xor_si512(a.lo, b.lo), _mm512_xor_si512(a.hi, b.hi)};
    }
    static Quad SelectLanes(uint32_t mask, const Quad& a, const Quad& b) {
        const auto take = static_cast<__mmask8>(mask);
        return Quad{_mm512_mask_blend_epi64(take, b.lo, a.lo),
                    _mm512_mask_blend_epi64(take, b.hi, a.hi)};
    }
    // Every lane costs the same, squares or not; two lanes take ymm. The
    // lanes left out hold what the field leaves there.
    template <unsigned kUsed, unsigned kSquares>
    static Quad MultiplyLanes(const Quad& a, const Quad& b) {
        static_assert((kSquares & ~kUsed) == 0, "a square in a lane left out");
        if constexpr ((kUsed & ~3u) == 0) {
            Ymm::Register lo, hi;
            CarrylessProduct<Ymm>::Multiply(
                lo, hi, _mm512_castsi512_si256(a.lo), _mm512_castsi512_si256(a.hi),
                _mm512_castsi512_si256(b.lo), _mm512_castsi512_si256(b.hi));
            return Quad{_mm512_zextsi256_si512(lo), _mm512_zextsi256_si512(hi)};
        } else {
            Quad r;
            CarrylessProduct<Zmm>::Multiply(r.lo, r.hi, a.lo, a.hi, b.lo, b.hi);
            return r;
        }
    }

    // Every lane is multiplied, squares too: a square costs a product here,
    // and the pass costs the same whatever its lanes hold.
    template <int kSquares, int n>
    static void MultiplyTogether(Element (&r)[n], const Element (&a)[n], const Element (&b)[n]) {
        static_assert(kSquares <= n && n >= 1 && n <= 4, "one to four products");
        if constexpr (n == 1) {
            r[0] = Multiply(a[0], b[0]);
        } else if constexpr (n == 2) {
            Ymm::Register lo, hi;
            CarrylessProduct<Ymm>::Multiply(
                lo, hi, Ymm::Lanes(a[0].lo, a[1].lo), Ymm::Lanes(a[0].hi, a[1].hi),
                Ymm::Lanes(b[0].lo, b[1].lo), Ymm::Lanes(b[0].hi, b[1].hi));
            r[0] = Element{Ymm::Lane<0>(lo), Ymm::Lane<0>(hi)};
            r[1] = Element{Ymm::Lane<1>(lo), Ymm::Lane<1>(hi)};
        } else {
            // Three fill the fourth lane with a copy of the third.
            const int d = n - 1;
            Zmm::Register lo, hi;
            CarrylessProduct<Zmm>::Multiply(lo, hi, Zmm::Lanes(a[0].lo, a[1].lo, a[2].lo, a[d].lo),
                                            Zmm::Lanes(a[0].hi, a[1].hi, a[2].hi, a[d].hi),
                                            Zmm::Lanes(b[0].lo, b[1].lo, b[2].lo, b[d].lo),
                                            Zmm::Lanes(b[0].hi, b[1].hi, b[2].hi, b[d].hi));
            r[0] = Element{Zmm::Lane<0>(lo), Zmm::Lane<0>(hi)};
            r[1] = Element{Zmm::Lane<1>(lo), Zmm::Lane<1>(hi)};
            r[2] = Element{Zmm::Lane<2>(lo), Zmm::Lane<2>(hi)};
            if constexpr (n == 4) r[3] = Element{Zmm::Lane<3>(lo), Zmm::Lane<3>(hi)};
        }
    }
};

}  // namespace
}  // namespace vorncrypt

#endif
