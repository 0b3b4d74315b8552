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
// Xor, Up8 and Down8 (each lane shifted by 8 bytes), Firsts and Lasts (the
// first or last 64-bit halves of each lane of a and b, side by side) and
// Broadcast (a 64-bit value in each lane's first half).
template <class V>
struct CarrylessProduct {
    using R = typename V::Register;

    // Karatsuba on the 128-bit halves and again on their 64-bit halves: nine
    // carry-less products.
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
        // (a0 + a1)(b0 + b1) - a0 b0 - a1 b1, from one register of both sums.
        const R sums = V::Xor(V::Firsts(a, b), V::Lasts(a, b));
        const R middle = V::Xor(V::template Product<0x10>(sums, sums), V::Xor(low, high));
        lo = V::Xor(low, V::Up8(middle));
        hi = V::Xor(high, V::Down8(middle));
    }

    // Folds bits 256 .. 511 (c2, c3) down with z^256 = z^53 + z, itself a
    // carry-less product by that constant; what the fold pushes above bit
    // 255 (at most 53 bits) is folded once more.
    static void Reduce(R& lo, R& hi, R c0, R c1, R c2, R c3) {
        const R fold = V::Broadcast((uint64_t{1} << (kFieldMiddleTerm + 1)) | 2);
        const R r0 = V::template Product<0x00>(c2, fold);
        const R r1 = V::template Product<0x01>(c2, fold);
        const R r2 = V::template Product<0x00>(c3, fold);
        const R r3 = V::template Product<0x01>(c3, fold);
        c0 = V::Xor(c0, V::Xor(r0, V::Up8(r1)));
        c1 = V::Xor(c1, V::Xor(r2, V::Xor(V::Down8(r1), V::Up8(r3))));
        lo = V::Xor(c0, V::template Product<0x00>(V::Down8(r3), fold));
        hi = c1;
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
    static Register Firsts(Register a, Register b) { return _mm_unpacklo_epi64(a, b); }
    static Register Lasts(Register a, Register b) { return _mm_unpackhi_epi64(a, b); }
    static Register Broadcast(uint64_t value) {
        return _mm_set_epi64x(0, static_cast<long long>(value));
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

    // Karatsuba on the 128-bit halves and again on their 64-bit halves: nine
    // carry-less products, the instruction that limits the throughput.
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
