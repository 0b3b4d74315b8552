// Fixed-size unsigned integers below 2^256, in eight 32-bit limbs, least
// significant first. Every operation takes the same time and touches the
// same memory whatever the values: no early exits, no zero-limb shortcuts.
#ifndef VORNCRYPT_BIGNUM_UINT256_H
#define VORNCRYPT_BIGNUM_UINT256_H

#include <cstdint>

namespace vorncrypt {

constexpr int kUint256Limbs = 8;

struct Uint256 {
    uint32_t limb[kUint256Limbs];
};

// r := a + b mod 2^256; the carry out (0 or 1).
uint32_t Uint256Add(Uint256& r, const Uint256& a, const Uint256& b);
// r := a - b mod 2^256; the borrow out (0 or 1).
uint32_t Uint256Subtract(Uint256& r, const Uint256& a, const Uint256& b);
// r := mask ? a : b, for a mask of all ones or all zeros.
void Uint256Select(Uint256& r, uint32_t mask, const Uint256& a, const Uint256& b);
// All ones when a is zero, else zero.
uint32_t Uint256MaskIfZero(const Uint256& a);
// All ones when a < b, else zero.
uint32_t Uint256MaskIfLess(const Uint256& a, const Uint256& b);
// Bit i, for 0 <= i < 256.
uint32_t Uint256Bit(const Uint256& a, int i);

// The value of the first `count` of 16 words, least significant first; the
// words from place `count` on count as zero. All 16 are read and masked, so
// neither the words nor the count (any value below 2^31) decide what it
// does.
Uint256 Uint256FromWords(const uint16_t* words, uint32_t count);
// The 16 words of a, least significant first.
void Uint256ToWords(uint16_t (&words)[16], const Uint256& a);
// The number of significant 16-bit words, 0 to 16, found without a branch.
uint32_t Uint256WordCount(const Uint256& a);

}  // namespace vorncrypt

#endif
