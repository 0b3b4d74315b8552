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
#include "field/narrow.h"

namespace vorncrypt {
namespace {

// The field product on a register type V whose every 128-bit lane holds one
// 128-bit half of an operand: on SSE2's xmm one element, on AVX-512's zmm
// (field/avx512.h) four independent ones, the same instructions doing four
// times the work. V gives Product<selector> (PCLMULQDQ's, lane by lane),
// Xor, Or, Up8 and Down8 (each lane shifted by 8 bytes), Left<n> and
// Right<n> (each 64-bit word shifted by n bits), Shifted<n> (each 64-bit
// word shifted up by n bits, taking the bits that leave the one below it)
// and Middle (the last 64-bit half of each lane of a, then the first of b).
template <class V>
struct CarrylessProduct {
    using R = typename V::Register;

    // Karatsuba on the 128-bit halves, and all four products of their 64-bit
    // halves: twelve carry-less products. Karatsuba again would take nine,
    // but each of the three would wait on an addition before its product.
    static void Multiply(R& lo, R& hi, R a_lo, R a_hi, R b_lo, R b_hi) {
        R l0, l1, h0, h1, m0, m1;
        Multiply128(l0, l1, a_lo, b_lo);
        Multiply128(h0, h1, a_hi, b_hi);
        Multiply128(m0, m1, V::Xor(a_lo, a_hi), V::Xor(b_lo, b_hi));
        m0 = V::Xor(m0, V::Xor(l0, h0));
        m1 = V::Xor(m1, V::Xor(l1, h1));
        Reduce(lo, hi, l0, V::Xor(l1, m0), V::Xor(h0, m1), h1);
    }

    // No cross terms in characteristic 2: each word squared by itself.
    static void Square(R& lo, R& hi, R a_lo, R a_hi) {
        Reduce(lo, hi, V::template Product<0x00>(a_lo, a_lo), V::template Product<0x11>(a_lo, a_lo),
               V::template Product<0x00>(a_hi, a_hi), V::template Product<0x11>(a_hi, a_hi));
    }

private:
    static void Multiply128(R& lo, R& hi, R a, R b) {
        const R low = V::template Product<0x00>(a, b);
        const R high = V::template Product<0x11>(a, b);
        const R middle = V::Xor(V::template Product<0x01>(a, b), V::template Product<0x10>(a, b));
        lo = V::Xor(low, V::Up8(middle));
        hi = V::Xor(high, V::Down8(middle));
    }

    // Folds bits 256 .. 511 (c2, c3), h = h0 .. h3 in 64-bit words, down
    // with z^256 = z^53 + z: h z^53 + h z by shifts, each word taking the
    // bits that leave the word below it. What that pushes above bit 255,
    // under 2^53, is folded once more. Shifts here, not products by the
    // constant, for they leave the multiplier to the products.
    static void Reduce(R& lo, R& hi, R c0, R c1, R c2, R c3) {
        const R below2 = V::Up8(c2);         // 0, h0
        const R below3 = V::Middle(c2, c3);  // h1, h2
        const R top = V::Down8(c3);          // h3, 0
        const R t = V::Xor(V::template Right<11>(top), V::template Right<63>(top));
        const R below_t = V::Up8(t);
        lo = V::Xor(V::Xor(c0, Folded(c2, below2)), Folded(t, below_t));
        hi = V::Xor(c1, Folded(c3, below3));
    }

    // w z^53 + w z for the words w, each with the word below it.
    static R Folded(R words, R below) {
        return V::Xor(V::template Shifted<kFieldMiddleTerm + 1>(words, below),
                      V::template Shifted<1>(words, below));
    }
};

// SSE2's registers, one element in two.
struct Xmm {
    using Register = __m128i;

    template <int selector>
    static Register Product(Register a, Register b) {
        return _mm_clmulepi64_si128(a, b, selector);
    }
    static Register Xor(Register a, Register b) { return _mm_xor_si128(a, b); }
    static Register Up8(Register a) { return _mm_slli_si128(a, 8); }
    static Register Down8(Register a) { return _mm_srli_si128(a, 8); }
    template <int n>
    static Register Shifted(Register words, Register below) {
        return _mm_or_si128(_mm_slli_epi64(words, n), _mm_srli_epi64(below, 64 - n));
    }
    template <int n>
    static Register Right(Register a) {
        return _mm_srli_epi64(a, n);
    }
    // The last 64-bit half of a, then the first of b.
    static Register Middle(Register a, Register b) {
        return _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(a), _mm_castsi128_pd(b), 1));
    }
};

struct ClmulField : Narrow<ClmulField> {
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

    static Element Multiply(const Element& a, const Element& b) {
        Element r;
        CarrylessProduct<Xmm>::Multiply(r.lo, r.hi, a.lo, a.hi, b.lo, b.hi);
        return r;
    }

    static Element Square(const Element& a) {
        Element r;
        CarrylessProduct<Xmm>::Square(r.lo, r.hi, a.lo, a.hi);
        return r;
    }
};

}  // namespace
}  // namespace vorncrypt

#endif
