// The field arithmetic on ARMv8's polynomial multiplication (PMULL, from
// the crypto extension), with the products arranged as in field/clmul.h.
// Included only by the engine's translation unit compiled for it, which
// runs only where the processor reports the instruction.
#ifndef VORNCRYPT_FIELD_PMULL_H
#define VORNCRYPT_FIELD_PMULL_H

#include <arm_neon.h>

#include <cstdint>

#include "cpu/pmull_products.h"
#include "field/element.h"
#include "field/narrow.h"

namespace vorncrypt {
namespace {

struct PmullField : Narrow<PmullField> {
    // Bits 0 .. 127 and 128 .. 255, each as two 64-bit lanes, low first.
    struct Element {
        uint64x2_t lo, hi;
    };

    static Element Load(const FieldElement& a) {
        return Element{vld1q_u64(a.w), vld1q_u64(a.w + 2)};
    }
    static void Store(FieldElement& out, const Element& a) {
        vst1q_u64(out.w, a.lo);
        vst1q_u64(out.w + 2, a.hi);
    }
    static Element Zero() { return Element{vdupq_n_u64(0), vdupq_n_u64(0)}; }
    static Element One() {
        return Element{vcombine_u64(vcreate_u64(1), vcreate_u64(0)), vdupq_n_u64(0)};
    }

    static Element Add(const Element& a, const Element& b) {
        return Element{veorq_u64(a.lo, b.lo), veorq_u64(a.hi, b.hi)};
    }

    // a where the mask is all ones, 0 where it is all zeros.
    static Element Mask(uint32_t mask, const Element& a) {
        const uint64x2_t m = vreinterpretq_u64_u32(vdupq_n_u32(mask));
        return Element{vandq_u64(m, a.lo), vandq_u64(m, a.hi)};
    }

    // mask ? a : b, by bitwise select.
    static Element Select(uint32_t mask, const Element& a, const Element& b) {
        const uint64x2_t m = vreinterpretq_u64_u32(vdupq_n_u32(mask));
        return Element{vbslq_u64(m, a.lo, b.lo), vbslq_u64(m, a.hi, b.hi)};
    }

    // Karatsuba on the 128-bit halves and again on their 64-bit halves: nine
    // polynomial products.
    static Element Multiply(const Element& a, const Element& b) {
        uint64x2_t l0, l1, h0, h1, m0, m1;
        Multiply128(l0, l1, a.lo, b.lo);
        Multiply128(h0, h1, a.hi, b.hi);
        Multiply128(m0, m1, veorq_u64(a.lo, a.hi), veorq_u64(b.lo, b.hi));
        m0 = veorq_u64(m0, veorq_u64(l0, h0));
        m1 = veorq_u64(m1, veorq_u64(l1, h1));
        return Reduce(l0, veorq_u64(l1, m0), veorq_u64(h0, m1), h1);
    }

    // No cross terms in characteristic 2: each word squared by itself.
    static Element Square(const Element& a) {
        return Reduce(PmullOfLowHalves(a.lo, a.lo), PmullOfHighHalves(a.lo, a.lo),
                      PmullOfLowHalves(a.hi, a.hi), PmullOfHighHalves(a.hi, a.hi));
    }

private:
    static void Multiply128(uint64x2_t& lo, uint64x2_t& hi, uint64x2_t a, uint64x2_t b) {
        const uint64x2_t low = PmullOfLowHalves(a, b);
        const uint64x2_t high = PmullOfHighHalves(a, b);
        // (a0 + a1)(b0 + b1) - a0 b0 - a1 b1, from one register of both sums.
        const uint64x2_t sums = veorq_u64(vzip1q_u64(a, b), vzip2q_u64(a, b));
        const uint64x2_t middle =
            veorq_u64(PmullOfLowHalves(sums, vextq_u64(sums, sums, 1)), veorq_u64(low, high));
        const uint64x2_t zero = vdupq_n_u64(0);
        lo = veorq_u64(low, vextq_u64(zero, middle, 1));
        hi = veorq_u64(high, vextq_u64(middle, zero, 1));
    }

    // Folds bits 256 .. 511 (c2, c3) down with z^256 = z^53 + z, itself a
    // polynomial product by that constant; what the fold pushes above bit
    // 255 (at most 53 bits) is folded once more.
    static Element Reduce(uint64x2_t c0, uint64x2_t c1, uint64x2_t c2, uint64x2_t c3) {
        const uint64x2_t fold = vdupq_n_u64((uint64_t{1} << (kFieldMiddleTerm + 1)) | 2);
        const uint64x2_t zero = vdupq_n_u64(0);
        const uint64x2_t r0 = PmullOfLowHalves(c2, fold);
        const uint64x2_t r1 = PmullOfHighHalves(c2, fold);
        const uint64x2_t r2 = PmullOfLowHalves(c3, fold);
        const uint64x2_t r3 = PmullOfHighHalves(c3, fold);
        c0 = veorq_u64(c0, veorq_u64(r0, vextq_u64(zero, r1, 1)));
        c1 =
            veorq_u64(c1, veorq_u64(r2, veorq_u64(vextq_u64(r1, zero, 1), vextq_u64(zero, r3, 1))));
        const uint64x2_t above = vextq_u64(r3, zero, 1);
        return Element{veorq_u64(c0, PmullOfLowHalves(above, fold)), c1};
    }
};

}  // namespace
}  // namespace vorncrypt

#endif
