/*
 * Wipes secrets through calls the compiler must keep, and draws scalars by filling a candidate
 * from FillRandom, testing it with InScalarRange and wiping the working copies before returning.
 */
#include "secrets.h"

#include "numbers.h"
#include "system_random.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <string.h>
#endif

namespace {

constexpr int kOrderBits = 241;

}  // namespace

void Wipe(void* memory, size_t size) {
#if defined(_WIN32)
    SecureZeroMemory(memory, size);
#else
    explicit_bzero(memory, size);
#endif
}

void WipeNumber(BigNumber& number) { Wipe(&number, sizeof number); }

bool InScalarRange(const BigNumber& number) {
    return !IsZero(number) && Compare(number, BasePointOrder()) < 0;
}

// Rejection sampling: draw 241 bits until the value lands in 1 .. n-1. As
// n is just above 2^240, about half of all draws are kept.
bool DrawScalar(BigNumber& scalar) {
    BigNumber candidate{};
    unsigned char bytes[2 * 16];
    bool drawn = true;
    do {
        drawn = FillRandom(bytes, sizeof bytes);
        for (int i = 0; i < 16; ++i) {
            candidate.word[1 + i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        }
        // Words 1 to 15 hold 240 bits, so the mask, (1 << 1) - 1 = 1, keeps only bit 0 of word 16.
        candidate.word[16] &= (1u << (kOrderBits - 240)) - 1;
        // With word 16 zero and word 15 not, the count becomes 15.
        int count = 16;
        while (count > 0 && candidate.word[count] == 0) --count;
        candidate.word[0] = static_cast<uint16_t>(count);
    } while (drawn && !InScalarRange(candidate));
    // On failure scalar keeps its old value.
    if (drawn) scalar = candidate;
    Wipe(bytes, sizeof bytes);
    WipeNumber(candidate);
    return drawn;
}
