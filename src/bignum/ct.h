// Constant-time building blocks. A mask is all ones or all zeros; it is
// derived without a branch and chooses between values without a branch or
// a memory index, so that secrets decide nothing the processor's timing can
// show.
#ifndef VORNCRYPT_BIGNUM_CT_H
#define VORNCRYPT_BIGNUM_CT_H

#include <cstdint>

namespace vorncrypt {
// Internal linkage on purpose: these are inlined into code compiled for
// different instruction sets, whose copies the linker must not merge.
namespace {

// Hides a value from the optimiser, so that it cannot prove a mask to be
// 0 or 1 and turn the arithmetic on it back into a branch.
#if defined(__has_feature)
#if __has_feature(memory_sanitizer)
#define VORNCRYPT_BARRIER_IN_MEMORY 1
#endif
#endif
#ifndef VORNCRYPT_BARRIER_IN_MEMORY
inline uint32_t Barrier(uint32_t x) {
    __asm__("" : "+r"(x));
    return x;
}

inline uint64_t Barrier(uint64_t x) {
    __asm__("" : "+r"(x));
    return x;
}
#else
// MemorySanitizer takes an asm statement's inputs as branch conditions and
// its outputs as defined, so in a build checked by it the value passes
// through a volatile slot instead, which hides it as well and keeps its
// definedness.
template <typename T>
inline T Barrier(T x) {
    volatile T slot = x;
    return slot;
}
#endif

// All ones for bit 1, all zeros for bit 0.
inline uint32_t MaskOfBit(uint32_t bit) { return Barrier(0u - bit); }
inline uint64_t MaskOfBit64(uint64_t bit) { return Barrier(uint64_t{0} - bit); }

inline uint32_t MaskIfNonZero(uint32_t x) { return MaskOfBit((x | (0u - x)) >> 31); }
inline uint32_t MaskIfZero(uint32_t x) { return ~MaskIfNonZero(x); }
inline uint32_t MaskIfEqual(uint32_t a, uint32_t b) { return MaskIfZero(a ^ b); }
// All ones when a < b, for a and b below 2^31.
inline uint32_t MaskIfBelow(uint32_t a, uint32_t b) { return MaskOfBit((a - b) >> 31); }

inline uint64_t Mask64(uint32_t mask) { return (uint64_t{mask} << 32) | mask; }

// mask ? a : b.
inline uint32_t Select(uint32_t mask, uint32_t a, uint32_t b) { return b ^ (mask & (a ^ b)); }
inline uint64_t Select64(uint64_t mask, uint64_t a, uint64_t b) { return b ^ (mask & (a ^ b)); }

}  // namespace
}  // namespace vorncrypt

#endif
