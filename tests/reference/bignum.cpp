/*
 * Works on 16-bit words from the least significant up, holding each step in 32 bits so that the
 * upper half yields the carry or borrow. The count in word 0 bounds each loop; words above it hold
 * leftovers and are not read as part of the value. Growth goes through one helper that refuses to
 * pass the capacity, while subtraction and right shifts shrink the count again.
 */
#include "reference/bignum.h"

#include <cstring>

namespace vorncrypt::reference {
namespace {

uint16_t Low16(uint32_t value) { return static_cast<uint16_t>(value & 0xFFFFu); }

// Appends a zero word above the count and returns its index, or 0 when the
// record is full. Results within the boundary limit never fill it.
int GrowByOneWord(BigNumber& p) {
    const int index = p.word[0] + 1;
    if (index > kNumCapacity) return 0;
    p.word[index] = 0;
    p.word[0] = static_cast<uint16_t>(index);
    return index;
}

}  // namespace

void NumClear(BigNumber& p) { std::memset(&p, 0, sizeof p); }

void NumNormalise(BigNumber& p) {
    while (p.word[0] > 0 && p.word[p.word[0]] == 0) --p.word[0];
}

void NumCopy(BigNumber& destination, const BigNumber& source) {
    for (int i = 0; i <= source.word[0]; ++i) destination.word[i] = source.word[i];
}

int NumCompare(const BigNumber& p, const BigNumber& q) {
    // The count decides first, so both numbers must be normalised: {5, 0} would compare greater
    // than {6}.
    if (p.word[0] != q.word[0]) return p.word[0] > q.word[0] ? 1 : -1;
    for (int i = p.word[0]; i >= 1; --i) {
        if (p.word[i] != q.word[i]) return p.word[i] > q.word[i] ? 1 : -1;
    }
    return 0;
}

int NumCompareSmall(const BigNumber& p, uint32_t u) {
    if (p.word[0] > 1) return 1;
    const uint32_t value = p.word[0] == 0 ? 0 : p.word[1];
    return value == u ? 0 : (value > u ? 1 : -1);
}

int NumBitLength(const BigNumber& p) {
    const int count = p.word[0];
    if (count == 0) return 0;
    uint32_t top = p.word[count];
    if (top == 0) return 0;
    int length = 16 * (count - 1);
    while (top != 0) {
        ++length;
        top >>= 1;
    }
    return length;
}

int NumBit(const BigNumber& p, int i) {
    // Bits above the count read as zero, and the index below stays within the counted words.
    if (i < 0 || i >= 16 * p.word[0]) return 0;
    return (p.word[1 + i / 16] >> (i % 16)) & 1;
}

uint16_t NumLowWord(const BigNumber& p) { return p.word[0] == 0 ? 0 : p.word[1]; }

void NumAdd(BigNumber& u, const BigNumber& v) {
    const int count_v = v.word[0];
    while (u.word[0] < count_v) GrowByOneWord(u);
    uint32_t carry = 0;
    for (int i = 1; i <= count_v; ++i) {
        // At most 0xFFFF + 0xFFFF + 1 = 0x1FFFF, so the carry is 0 or 1. Both words are read
        // before the write, which lets u be v.
        const uint32_t t = uint32_t{u.word[i]} + v.word[i] + carry;
        u.word[i] = Low16(t);
        carry = t >> 16;
    }
    for (int i = count_v + 1; carry != 0; ++i) {
        if (i > u.word[0] && GrowByOneWord(u) == 0) return;
        ++u.word[i];
        // Adding one carries on only when the word wrapped to zero.
        carry = u.word[i] == 0;
    }
}

void NumAddSmall(BigNumber& p, uint16_t a) {
    // The addend enters as the first carry, so adding 0 leaves the record untouched.
    uint32_t carry = a;
    for (int i = 1; carry != 0; ++i) {
        if (i > p.word[0] && GrowByOneWord(p) == 0) return;
        const uint32_t t = p.word[i] + carry;
        p.word[i] = Low16(t);
        carry = t >> 16;
    }
}

void NumSubtract(BigNumber& u, const BigNumber& v) {
    const int count_v = v.word[0];
    uint32_t borrow = 0;
    for (int i = 1; i <= count_v; ++i) {
        const uint32_t t = uint32_t{u.word[i]} - v.word[i] - borrow;
        u.word[i] = Low16(t);
        // A negative difference wraps and sets bit 16: 0 - 1 gives 0xFFFFFFFF, hence word 0xFFFF
        // and borrow 1.
        borrow = (t >> 16) & 1u;
    }
    for (int i = count_v + 1; borrow != 0 && i <= u.word[0]; ++i) {
        borrow = u.word[i] == 0;
        --u.word[i];
    }
    NumNormalise(u);
}

void NumShiftLeft(BigNumber& p, int s) {
    int count = p.word[0];
    if (count == 0) return;
    // At full capacity the bits shifted out of the top are lost.
    if ((p.word[count] >> (16 - s)) != 0 && GrowByOneWord(p) != 0) ++count;
    // Runs from the top down because each word takes bits from the still unshifted word beneath
    // it.
    for (int i = count; i >= 2; --i) {
        p.word[i] = Low16((uint32_t{p.word[i]} << s) | (p.word[i - 1] >> (16 - s)));
    }
    p.word[1] = Low16(uint32_t{p.word[1]} << s);
}

void NumShiftRight(BigNumber& p, int s) {
    const int count = p.word[0];
    if (count == 0) return;
    for (int i = 1; i < count; ++i) {
        p.word[i] = Low16((uint32_t{p.word[i + 1]} << (16 - s)) | (p.word[i] >> s));
    }
    p.word[count] = static_cast<uint16_t>(p.word[count] >> s);
    // One step suffices for a normalised number: a top word below 2^s has moved all its bits into
    // the word beneath, which is then non-zero.
    if (p.word[count] == 0) --p.word[0];
}

void NumMultiplySmall(BigNumber& p, const BigNumber& q, uint16_t d) {
    if (d == 0) {
        p.word[0] = 0;
        return;
    }
    if (d == 1) {
        NumCopy(p, q);
        return;
    }
    const int count = q.word[0];
    uint32_t carry = 0;
    for (int i = 1; i <= count; ++i) {
        const uint32_t t = uint32_t{q.word[i]} * d + carry;
        p.word[i] = Low16(t);
        carry = t >> 16;
    }
    // Must precede the growth, which appends after p's own count.
    p.word[0] = static_cast<uint16_t>(count);
    if (carry != 0) {
        const int top = GrowByOneWord(p);
        if (top != 0) p.word[top] = static_cast<uint16_t>(carry);
    }
}

}  // namespace vorncrypt::reference
