#include "bignum/modular.h"

#include "bignum/ct.h"

namespace vorncrypt {
namespace {

// a b / 2^256 mod m, for a below 2^256 and b below m, by limbs (CIOS): the
// running sum stays below 2m, so one masked subtraction ends it.
void MontgomeryMultiply(Uint256& r, const Uint256& a, const Uint256& b, const Modulus& modulus) {
    uint32_t t[kUint256Limbs + 2] = {};
    for (int i = 0; i < kUint256Limbs; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < kUint256Limbs; ++j) {
            carry += uint64_t{t[j]} + uint64_t{a.limb[j]} * b.limb[i];
            t[j] = static_cast<uint32_t>(carry);
            carry >>= 32;
        }
        carry += t[kUint256Limbs];
        t[kUint256Limbs] = static_cast<uint32_t>(carry);
        t[kUint256Limbs + 1] = static_cast<uint32_t>(carry >> 32);

        const uint32_t q = t[0] * modulus.minus_inverse;
        carry = (uint64_t{t[0]} + uint64_t{q} * modulus.m.limb[0]) >> 32;
        for (int j = 1; j < kUint256Limbs; ++j) {
            carry += uint64_t{t[j]} + uint64_t{q} * modulus.m.limb[j];
            t[j - 1] = static_cast<uint32_t>(carry);
            carry >>= 32;
        }
        carry += t[kUint256Limbs];
        t[kUint256Limbs - 1] = static_cast<uint32_t>(carry);
        t[kUint256Limbs] = t[kUint256Limbs + 1] + static_cast<uint32_t>(carry >> 32);
    }
    // t < 2m < 2^256, so t[8] is zero and the value is in t[0 .. 7].
    Uint256 sum;
    for (int i = 0; i < kUint256Limbs; ++i) sum.limb[i] = t[i];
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
