// Arithmetic modulo an odd modulus below 2^255, on fixed-size integers and
// in constant time, by Montgomery's multiplication with R = 2^256. Values
// are plain residues at this interface; the Montgomery form stays inside.
#ifndef VORNCRYPT_BIGNUM_MODULAR_H
#define VORNCRYPT_BIGNUM_MODULAR_H

#include <cstdint>

#include "bignum/uint256.h"

namespace vorncrypt {

struct Modulus {
    Uint256 m;
    uint64_t minus_inverse;  // -1/m mod 2^64
    Uint256 r_squared;       // 2^512 mod m
};

// The constants of an odd m below 2^255, at compile time.
constexpr Modulus MakeModulus(const Uint256& m);

// r := a mod m, for any a below 2^256.
void ModReduce(Uint256& r, const Uint256& a, const Modulus& modulus);
// r := a b mod m, for a and b below m.
void ModMultiply(Uint256& r, const Uint256& a, const Uint256& b, const Modulus& modulus);
// r := a + b mod m and r := a - b mod m, for a and b below m.
void ModAdd(Uint256& r, const Uint256& a, const Uint256& b, const Modulus& modulus);
void ModSubtract(Uint256& r, const Uint256& a, const Uint256& b, const Modulus& modulus);

// The compile-time part: plain loops, as only constants pass through.
namespace modulus_constants {

constexpr bool AtLeast(const Uint256& a, const Uint256& b) {
    for (int i = kUint256Limbs - 1; i >= 0; --i) {
        if (a.limb[i] != b.limb[i]) return a.limb[i] > b.limb[i];
    }
    return true;
}

// 2a mod m, for a below m < 2^255.
constexpr Uint256 Double(const Uint256& a, const Uint256& m) {
    Uint256 r{};
    uint32_t carry = 0;
    for (int i = 0; i < kUint256Limbs; ++i) {
        r.limb[i] = (a.limb[i] << 1) | carry;
        carry = a.limb[i] >> 31;
    }
    if (AtLeast(r, m)) {
        uint64_t borrow = 0;
        for (int i = 0; i < kUint256Limbs; ++i) {
            const uint64_t difference = uint64_t{r.limb[i]} - m.limb[i] - borrow;
            r.limb[i] = static_cast<uint32_t>(difference);
            borrow = difference >> 63;
        }
    }
    return r;
}

}  // namespace modulus_constants

constexpr Modulus MakeModulus(const Uint256& m) {
    // Newton's iteration doubles the correct low bits of 1/m each round.
    const uint64_t low = (uint64_t{m.limb[1]} << 32) | m.limb[0];
    uint64_t inverse = 1;
    for (int i = 0; i < 6; ++i) inverse *= 2u - low * inverse;
    Uint256 r_squared{};
    r_squared.limb[0] = 1;
    for (int i = 0; i < 512; ++i) r_squared = modulus_constants::Double(r_squared, m);
    return Modulus{m, 0u - inverse, r_squared};
}

}  // namespace vorncrypt

#endif
