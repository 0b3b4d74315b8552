#include "bignum/modular.h"

#include "bignum/ct.h"

namespace vorncrypt {
namespace {

// The limbs Montgomery's multiplication works in: 64 bits where the
// compiler has 128-bit products, as on x86-64, else 32.
#if defined(__SIZEOF_INT128__)
using Limb = uint64_t;
__extension__ typedef unsigned __int128 DoubleLimb;
#else
using Limb = uint32_t;
using DoubleLimb = uint64_t;
#endif
constexpr int kLimbBits = 8 * sizeof(Limb);
constexpr int kLimbs = 256 / kLimbBits;

void ToLimbs(Limb (&out)[kLimbs], const Uint256& a) {
    for (int i = 0; i < kLimbs; ++i) {
        Limb limb = 0;
        for (int k = 0; k < kLimbBits / 32; ++k) {
            limb |= static_cast<Limb>(a.limb[i * (kLimbBits / 32) + k]) << (32 * k);
        }
        out[i] = limb;
    }
}

Uint256 FromLimbs(const Limb (&in)[kLimbs + 2]) {
    Uint256 a;
    for (int i = 0; i < kUint256Limbs; ++i) {
        a.limb[i] =
            static_cast<uint32_t>(in[i / (kLimbBits / 32)] >> (32 * (i % (kLimbBits / 32))));
    }
    return a;
}

// a b / 2^256 mod m, for a below 2^256 and b below m, by limbs (CIOS): the
// running sum stays below 2m, so one masked subtraction ends it.
void MontgomeryMultiply(Uint256& r, const Uint256& a, const Uint256& b, const Modulus& modulus) {
    Limb x[kLimbs], y[kLimbs], m[kLimbs];
    ToLimbs(x, a);
    ToLimbs(y, b);
    ToLimbs(m, modulus.m);
    const Limb minus_inverse = static_cast<Limb>(modulus.minus_inverse);
    Limb t[kLimbs + 2] = {};
    for (int i = 0; i < kLimbs; ++i) {
        DoubleLimb carry = 0;
        for (int j = 0; j < kLimbs; ++j) {
            carry += DoubleLimb{t[j]} + DoubleLimb{x[j]} * y[i];
            t[j] = static_cast<Limb>(carry);
            carry >>= kLimbBits;
        }
        carry += t[kLimbs];
        t[kLimbs] = static_cast<Limb>(carry);
        t[kLimbs + 1] = static_cast<Limb>(carry >> kLimbBits);

        const Limb q = t[0] * minus_inverse;
        carry = (DoubleLimb{t[0]} + DoubleLimb{q} * m[0]) >> kLimbBits;
        for (int j = 1; j < kLimbs; ++j) {
            carry += DoubleLimb{t[j]} + DoubleLimb{q} * m[j];
            t[j - 1] = static_cast<Limb>(carry);
            carry >>= kLimbBits;
        }
        carry += t[kLimbs];
        t[kLimbs - 1] = static_cast<Limb>(carry);
        t[kLimbs] = t[kLimbs + 1] + static_cast<Limb>(carry >> kLimbBits);
    }
    // t < 2m < 2^256, so t[kLimbs] is zero and the value is in the limbs below.
    const Uint256 sum = FromLimbs(t);
    Uint256 reduced;
    const uint32_t below = MaskOfBit(Uint256Subtract(reduced, sum, modulus.m));
    Uint256Select(r, below, sum, reduced);
}

}  // namespace

void ModReduce(Uint256& r, const Uint256& a, const Modulus& modulus) {
    Uint256 one{};
    one.limb[0] = 1;
    Uint256 times_r;
    MontgomeryMultiply(times_r, a, modulus.r_squared, modulus);  // a 2^256 mod m
    MontgomeryMultiply(r, times_r, one, modulus);
}

void ModMultiply(Uint256& r, const Uint256& a, const Uint256& b, const Modulus& modulus) {
    Uint256 divided;
    MontgomeryMultiply(divided, a, b, modulus);  // a b / 2^256
    MontgomeryMultiply(r, divided, modulus.r_squared, modulus);
}

void ModAdd(Uint256& r, const Uint256& a, const Uint256& b, const Modulus& modulus) {
    Uint256 sum, reduced;
    Uint256Add(sum, a, b);  // below 2m < 2^256: no carry
    const uint32_t below = MaskOfBit(Uint256Subtract(reduced, sum, modulus.m));
    Uint256Select(r, below, sum, reduced);
}

void ModSubtract(Uint256& r, const Uint256& a, const Uint256& b, const Modulus& modulus) {
    Uint256 difference, wrapped;
    const uint32_t borrow = MaskOfBit(Uint256Subtract(difference, a, b));
    Uint256Add(wrapped, difference, modulus.m);
    Uint256Select(r, borrow, wrapped, difference);
}

}  // namespace vorncrypt
