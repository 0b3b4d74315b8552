// The field arithmetic in portable C++: carry-less products from ordinary
// integer multiplications on bits spread out with holes, so that no carry
// reaches a bit that counts. Constant time wherever integer multiplication
// is, which holds for the processors this library runs on. Included only by
// the engine's portable translation unit.
#ifndef VORNCRYPT_FIELD_PORTABLE_H
#define VORNCRYPT_FIELD_PORTABLE_H

#include <cstdint>

#include "bignum/ct.h"
#include "field/element.h"
#include "field/narrow.h"

namespace vorncrypt {
namespace {

struct PortableField : Narrow<PortableField> {
    using Element = FieldElement;

    static Element Load(const FieldElement& a) { return a; }
    static void Store(FieldElement& out, const Element& a) { out = a; }
    static Element Zero() { return Element{}; }
    static Element One() { return Element{{1, 0, 0, 0}}; }

    static Element Add(const Element& a, const Element& b) {
        return Element{{a.w[0] ^ b.w[0], a.w[1] ^ b.w[1], a.w[2] ^ b.w[2], a.w[3] ^ b.w[3]}};
    }

    // a where the mask is all ones, 0 where it is all zeros.
    static Element Mask(uint32_t mask, const Element& a) {
        const uint64_t m = Mask64(mask);
        return Element{{a.w[0] & m, a.w[1] & m, a.w[2] & m, a.w[3] & m}};
    }

    // mask ? a : b.
    static Element Select(uint32_t mask, const Element& a, const Element& b) {
        const uint64_t m = Mask64(mask);
        Element r;
        for (int k = 0; k < 4; ++k) r.w[k] = Select64(m, a.w[k], b.w[k]);
        return r;
    }

    static Element Multiply(const Element& a, const Element& b) {
        uint64_t product[8];
        Multiply256(product, a.w, b.w);
        return Reduce(product);
    }

    static Element Square(const Element& a) {
        uint64_t product[8];
        for (int k = 0; k < 4; ++k) {
            product[2 * k] = Spread(static_cast<uint32_t>(a.w[k]));
            product[2 * k + 1] = Spread(static_cast<uint32_t>(a.w[k] >> 32));
        }
        return Reduce(product);
    }

private:
    // 32 x 32 -> 64 bits. Each of x's four residue classes of bit positions
    // mod 4 has at most 8 bits, so a column of an integer product sums at
    // most 8 ones: its carries stay within the 3 bits above it, which
    // belong to other classes and are masked away.
    static uint64_t Multiply32(uint32_t x, uint32_t y) {
        const uint64_t x0 = x & 0x11111111u, x1 = x & 0x22222222u;
        const uint64_t x2 = x & 0x44444444u, x3 = x & 0x88888888u;
        const uint64_t y0 = y & 0x11111111u, y1 = y & 0x22222222u;
        const uint64_t y2 = y & 0x44444444u, y3 = y & 0x88888888u;
        uint64_t z0 = (x0 * y0) ^ (x1 * y3) ^ (x2 * y2) ^ (x3 * y1);
        uint64_t z1 = (x0 * y1) ^ (x1 * y0) ^ (x2 * y3) ^ (x3 * y2);
        uint64_t z2 = (x0 * y2) ^ (x1 * y1) ^ (x2 * y0) ^ (x3 * y3);
        uint64_t z3 = (x0 * y3) ^ (x1 * y2) ^ (x2 * y1) ^ (x3 * y0);
        z0 &= 0x1111111111111111u;
        z1 &= 0x2222222222222222u;
        z2 &= 0x4444444444444444u;
        z3 &= 0x8888888888888888u;
        return z0 | z1 | z2 | z3;
    }

    // 64 x 64 -> 128 bits (lo, hi), by Karatsuba on halves.
    static void Multiply64(uint64_t& lo, uint64_t& hi, uint64_t x, uint64_t y) {
        const uint32_t x0 = static_cast<uint32_t>(x), x1 = static_cast<uint32_t>(x >> 32);
        const uint32_t y0 = static_cast<uint32_t>(y), y1 = static_cast<uint32_t>(y >> 32);
        const uint64_t low = Multiply32(x0, y0);
        const uint64_t high = Multiply32(x1, y1);
        const uint64_t middle = Multiply32(x0 ^ x1, y0 ^ y1) ^ low ^ high;
        lo = low ^ (middle << 32);
        hi = high ^ (middle >> 32);
    }

    // 128 x 128 -> 256 bits, by Karatsuba on 64-bit halves.
    static void Multiply128(uint64_t (&r)[4], const uint64_t* x, const uint64_t* y) {
        uint64_t l0, l1, h0, h1, m0, m1;
        Multiply64(l0, l1, x[0], y[0]);
        Multiply64(h0, h1, x[1], y[1]);
        Multiply64(m0, m1, x[0] ^ x[1], y[0] ^ y[1]);
        m0 ^= l0 ^ h0;
        m1 ^= l1 ^ h1;
        r[0] = l0;
        r[1] = l1 ^ m0;
        r[2] = h0 ^ m1;
        r[3] = h1;
    }

    // 256 x 256 -> 512 bits, by Karatsuba on 128-bit halves.
    static void Multiply256(uint64_t (&r)[8], const uint64_t (&x)[4], const uint64_t (&y)[4]) {
        uint64_t low[4], high[4], middle[4];
        const uint64_t xs[2] = {x[0] ^ x[2], x[1] ^ x[3]};
        const uint64_t ys[2] = {y[0] ^ y[2], y[1] ^ y[3]};
        Multiply128(low, x, y);
        Multiply128(high, x + 2, y + 2);
        Multiply128(middle, xs, ys);
        for (int k = 0; k < 4; ++k) middle[k] ^= low[k] ^ high[k];
        r[0] = low[0];
        r[1] = low[1];
        r[2] = low[2] ^ middle[0];
        r[3] = low[3] ^ middle[1];
        r[4] = high[0] ^ middle[2];
        r[5] = high[1] ^ middle[3];
        r[6] = high[2];
        r[7] = high[3];
    }

    // Bit i of x to bit 2i: the square of a polynomial over GF(2).
    static uint64_t Spread(uint32_t x) {
        uint64_t v = x;
        v = (v | (v << 16)) & 0x0000FFFF0000FFFFu;
        v = (v | (v << 8)) & 0x00FF00FF00FF00FFu;
        v = (v | (v << 4)) & 0x0F0F0F0F0F0F0F0Fu;
        v = (v | (v << 2)) & 0x3333333333333333u;
        v = (v | (v << 1)) & 0x5555555555555555u;
        return v;
    }

    // Folds bits 256 .. 511 down with z^256 = z^53 + z, twice: the first
    // fold leaves at most 52 bits above 255.
    static Element Reduce(const uint64_t (&c)[8]) {
        constexpr int s = kFieldMiddleTerm + 1;
        Element r{{c[0], c[1], c[2], c[3]}};
        uint64_t above = 0;
        for (int k = 0; k < 4; ++k) {
            const uint64_t h = c[4 + k];
            r.w[k] ^= (h << 1) ^ (h << s);
            if (k + 1 < 4) r.w[k + 1] ^= (h >> 63) ^ (h >> (64 - s));
            if (k == 3) above = (h >> 63) ^ (h >> (64 - s));
        }
        r.w[0] ^= (above << 1) ^ (above << s);
        r.w[1] ^= (above >> 63) ^ (above >> (64 - s));
        return r;
    }
};

}  // namespace
}  // namespace vorncrypt

#endif
