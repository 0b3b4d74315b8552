// The field arithmetic on the processor's carry-less multiplication
// (PCLMULQDQ, with SSE2), in the 64-bit library and the 32-bit DLL alike.
// Included only by the engine's translation unit compiled for it, which
// runs only where the processor reports the instruction.
#ifndef VORNCRYPT_FIELD_CLMUL_H
#define VORNCRYPT_FIELD_CLMUL_H

#include <emmintrin.h>
#include <wmmintrin.h>

#include <cstdint>

#include "field/element.h"

namespace vorncrypt {
namespace {

struct ClmulField {
    // Bits 0 .. 127 and 128 .. 255.
    struct Element {
        __m128i lo, hi;
    };

    static Element Load(const FieldElement& a) {
        return Element{_mm_loadu_si128(reinterpret_cast<const __m128i*>(a.w)),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.w + 2))};
    }
    static void Store(FieldElement& out, const Element& a) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.w), a.lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.w + 2), a.hi);
    }
    static Element Zero() { return Element{_mm_setzero_si128(), _mm_setzero_si128()}; }
    static Element One() { return Element{_mm_cvtsi32_si128(1), _mm_setzero_si128()}; }

    static Element Add(const Element& a, const Element& b) {
        return Element{_mm_xor_si128(a.lo, b.lo), _mm_xor_si128(a.hi, b.hi)};
    }

    // a where the mask is all ones, 0 where it is all zeros.
    static Element Mask(uint32_t mask, const Element& a) {
        const __m128i m = _mm_set1_epi32(static_cast<int>(mask));
        return Element{_mm_and_si128(m, a.lo), _mm_and_si128(m, a.hi)};
    }

    // mask ? a : b.
    static Element Select(uint32_t mask, const Element& a, const Element& b) {
        const __m128i m = _mm_set1_epi32(static_cast<int>(mask));
        return Element{_mm_xor_si128(b.lo, _mm_and_si128(m, _mm_xor_si128(a.lo, b.lo))),
                       _mm_xor_si128(b.hi, _mm_and_si128(m, _mm_xor_si128(a.hi, b.hi)))};
    }

    // Karatsuba on the 128-bit halves and again on their 64-bit halves: nine
    // carry-less products, the instruction that limits the throughput.
    static Element Multiply(const Element& a, const Element& b) {
        __m128i l0, l1, h0, h1, m0, m1;
        Multiply128(l0, l1, a.lo, b.lo);
        Multiply128(h0, h1, a.hi, b.hi);
        Multiply128(m0, m1, _mm_xor_si128(a.lo, a.hi), _mm_xor_si128(b.lo, b.hi));
        m0 = _mm_xor_si128(m0, _mm_xor_si128(l0, h0));
        m1 = _mm_xor_si128(m1, _mm_xor_si128(l1, h1));
        return Reduce(l0, _mm_xor_si128(l1, m0), _mm_xor_si128(h0, m1), h1);
    }

    // No cross terms in characteristic 2: each word squared by itself.
    static Element Square(const Element& a) {
        return Reduce(
            _mm_clmulepi64_si128(a.lo, a.lo, 0x00), _mm_clmulepi64_si128(a.lo, a.lo, 0x11),
            _mm_clmulepi64_si128(a.hi, a.hi, 0x00), _mm_clmulepi64_si128(a.hi, a.hi, 0x11));
    }

private:
    static void Multiply128(__m128i& lo, __m128i& hi, __m128i a, __m128i b) {
        const __m128i low = _mm_clmulepi64_si128(a, b, 0x00);
        const __m128i high = _mm_clmulepi64_si128(a, b, 0x11);
        // (a0 + a1)(b0 + b1) - a0 b0 - a1 b1, from one register of both sums.
        const __m128i sums = _mm_xor_si128(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
        const __m128i middle =
            _mm_xor_si128(_mm_clmulepi64_si128(sums, sums, 0x10), _mm_xor_si128(low, high));
        lo = _mm_xor_si128(low, _mm_slli_si128(middle, 8));
        hi = _mm_xor_si128(high, _mm_srli_si128(middle, 8));
    }

    // Folds bits 256 .. 511 (c2, c3) down with z^256 = z^53 + z, itself a
    // carry-less product by that constant; what the fold pushes above bit
    // 255 (at most 53 bits) is folded once more.
    static Element Reduce(__m128i c0, __m128i c1, __m128i c2, __m128i c3) {
        const __m128i fold = _mm_set_epi32(0, 0, 1 << (kFieldMiddleTerm + 1 - 32), 2);
        const __m128i r0 = _mm_clmulepi64_si128(c2, fold, 0x00);
        const __m128i r1 = _mm_clmulepi64_si128(c2, fold, 0x01);
        const __m128i r2 = _mm_clmulepi64_si128(c3, fold, 0x00);
        const __m128i r3 = _mm_clmulepi64_si128(c3, fold, 0x01);
        c0 = _mm_xor_si128(c0, _mm_xor_si128(r0, _mm_slli_si128(r1, 8)));
        c1 = _mm_xor_si128(
            c1, _mm_xor_si128(r2, _mm_xor_si128(_mm_srli_si128(r1, 8), _mm_slli_si128(r3, 8))));
        const __m128i above = _mm_srli_si128(r3, 8);
        return Element{_mm_xor_si128(c0, _mm_clmulepi64_si128(above, fold, 0x00)), c1};
    }
};

}  // namespace
}  // namespace vorncrypt

#endif
