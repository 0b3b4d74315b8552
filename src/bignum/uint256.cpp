#include "bignum/uint256.h"

#include "bignum/ct.h"

namespace vorncrypt {

uint32_t Uint256Add(Uint256& r, const Uint256& a, const Uint256& b) {
    uint64_t carry = 0;
    for (int i = 0; i < kUint256Limbs; ++i) {
        carry += uint64_t{a.limb[i]} + b.limb[i];
        r.limb[i] = static_cast<uint32_t>(carry);
        carry >>= 32;
    }
    return static_cast<uint32_t>(carry);
}

uint32_t Uint256Subtract(Uint256& r, const Uint256& a, const Uint256& b) {
    uint64_t borrow = 0;
    for (int i = 0; i < kUint256Limbs; ++i) {
        const uint64_t difference = uint64_t{a.limb[i]} - b.limb[i] - borrow;
        r.limb[i] = static_cast<uint32_t>(difference);
        borrow = difference >> 63;
    }
    return static_cast<uint32_t>(borrow);
}

void Uint256Select(Uint256& r, uint32_t mask, const Uint256& a, const Uint256& b) {
    for (int i = 0; i < kUint256Limbs; ++i) r.limb[i] = Select(mask, a.limb[i], b.limb[i]);
}

uint32_t Uint256MaskIfZero(const Uint256& a) {
    uint32_t any = 0;
    for (uint32_t limb : a.limb) any |= limb;
    return MaskIfZero(any);
}

uint32_t Uint256MaskIfLess(const Uint256& a, const Uint256& b) {
    Uint256 difference;
    return MaskOfBit(Uint256Subtract(difference, a, b));
}

uint32_t Uint256Bit(const Uint256& a, int i) { return (a.limb[i / 32] >> (i % 32)) & 1u; }

// The place passes through the barrier: otherwise a compiler may count the
// loop in terms of i - count (gcc does on 32-bit ARM and POWER), and then
// both the loop's branch and the limb's address are computed from count.
Uint256 Uint256FromWords(const uint16_t* words, uint32_t count) {
    Uint256 a{};
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t word = words[i] & MaskIfBelow(Barrier(i), count);
        a.limb[i / 2] |= word << (16 * (i % 2));
    }
    return a;
}

void Uint256ToWords(uint16_t (&words)[16], const Uint256& a) {
    for (int i = 0; i < 16; ++i) words[i] = static_cast<uint16_t>(a.limb[i / 2] >> (16 * (i % 2)));
}

// Scans every word and keeps the highest place that is not zero.
uint32_t Uint256WordCount(const Uint256& a) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t word = (a.limb[i / 2] >> (16 * (i % 2))) & 0xFFFFu;
        count = Select(MaskIfNonZero(word), i + 1, count);
    }
    return count;
}

}  // namespace vorncrypt
