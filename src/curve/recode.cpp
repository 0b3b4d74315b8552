#include "curve/recode.h"

#include "bignum/ct.h"
#include "bignum/wipe.h"
#include "curve/order.h"

namespace vorncrypt {

Uint256 LadderScalar(const Uint256& k) {
    Uint256 once, twice;
    Uint256Add(once, k, kOrder.m);
    Uint256Add(twice, once, kOrder.m);
    Uint256 r;
    Uint256Select(r, MaskOfBit(Uint256Bit(once, kLadderTopBit)), once, twice);
    WipeRecord(once);
    WipeRecord(twice);
    return r;
}

// With k' odd and below 2^245, u = (k' + 2^245 - 1) / 2 has bits u_i such
// that k' = sum of (2 u_i - 1) 2^i; five of those digits at a time make one
// odd digit 2 v - 31 of the window v.
void CombWindows(uint8_t (&windows)[kCombWindows], const Uint256& k) {
    Uint256 adjust, odd;
    const uint32_t even = MaskOfBit(1u ^ (k.limb[0] & 1u));
    Uint256Select(adjust, even, kOrder.m, Uint256{});
    Uint256Add(odd, k, adjust);
    Uint256 offset{};
    for (int i = 0; i < kUint256Limbs - 1; ++i) offset.limb[i] = 0xFFFFFFFFu;
    offset.limb[kUint256Limbs - 1] = (1u << (kCombWindows * kCombWindowBits - 224)) - 1;
    Uint256 u;
    Uint256Add(u, odd, offset);
    for (int i = 0; i < kUint256Limbs; ++i) {
        const uint32_t next = i + 1 < kUint256Limbs ? u.limb[i + 1] : 0u;
        u.limb[i] = (u.limb[i] >> 1) | (next << 31);
    }
    WipeRecord(adjust);
    WipeRecord(odd);
    for (int j = 0; j < kCombWindows; ++j) {
        const int bit = kCombWindowBits * j;
        const uint32_t low = u.limb[bit / 32] >> (bit % 32);
        const uint32_t high = bit % 32 > 32 - kCombWindowBits && bit / 32 + 1 < kUint256Limbs
                                  ? u.limb[bit / 32 + 1] << (32 - bit % 32)
                                  : 0u;
        windows[j] = static_cast<uint8_t>((low | high) & ((1u << kCombWindowBits) - 1));
    }
    WipeRecord(u);
}

namespace {

// Signed integers of up to 288 bits in two's complement, for the phi-adic
// expansion of public scalars. Only the low `used` limbs are worked on:
// the limbs above them copy the sign.
constexpr int kWideLimbs = 9;

struct Wide {
    uint32_t limb[kWideLimbs];
};

uint32_t SignLimb(const Wide& a, int used) {
    return static_cast<uint32_t>(static_cast<int32_t>(a.limb[used - 1]) >> 31);
}

// Whether the top of the low `used` limbs only copies the sign below it.
bool TopIsSign(const Wide& a, int used) {
    return used > 1 && a.limb[used - 1] == SignLimb(a, used - 1);
}

// One place of the expansion of a + b phi: the digit d = a mod 2^15,
// centred, and then a + b phi := (a - d + b phi) / phi.
int32_t TakeDigit(Wide& a, Wide& b, int used) {
    int32_t digit = static_cast<int32_t>(a.limb[0] & 0x7FFF);
    if (digit >= 0x4000) digit -= 0x8000;
    // c = (a - d) / 2^15, exact.
    Wide c;
    int64_t carry = -int64_t{digit};
    for (int i = 0; i < used; ++i) {
        carry += a.limb[i];
        c.limb[i] = static_cast<uint32_t>(carry);
        carry >>= 32;
    }
    for (int i = 0; i < used - 1; ++i) c.limb[i] = (c.limb[i] >> 15) | (c.limb[i + 1] << 17);
    c.limb[used - 1] = static_cast<uint32_t>(static_cast<int32_t>(c.limb[used - 1]) >> 15);
    // a := 33 c + b, b := -c.
    int64_t sum = 0;
    int64_t negated = 0;
    for (int i = 0; i < used; ++i) {
        sum += int64_t{c.limb[i]} * 33 + b.limb[i];
        a.limb[i] = static_cast<uint32_t>(sum);
        sum >>= 32;
        negated -= c.limb[i];
        b.limb[i] = static_cast<uint32_t>(negated);
        negated >>= 32;
    }
    return digit;
}

}  // namespace

// Digits are taken from a + b phi: d = a mod 2^15, centred, then
// (a - d + b phi) / phi = (33 c + b) - c phi with c = (a - d) / 2^15, as
// 1/phi = (33 - phi) / 2^15. The norm a^2 + 33 a b + 2^15 b^2 falls by
// 2^15 a step, so about 34 digits end a 256-bit r, and a and b shrink,
// taking fewer limbs as they go.
void PhiDigits(int32_t (&digits)[kOrbitSize], const Uint256& r) {
    for (int32_t& digit : digits) digit = 0;
    Wide a{}, b{};
    for (int i = 0; i < kUint256Limbs; ++i) a.limb[i] = r.limb[i];
    int used = kWideLimbs;  // one limb above r's, for its sign
    for (int place = 0;; ++place) {
        while (TopIsSign(a, used) && TopIsSign(b, used)) --used;
        if (used == 1 && a.limb[0] == 0 && b.limb[0] == 0) break;
        // A guard limb for 33 c + b, whose size may pass a's by a few bits.
        if (used < kWideLimbs) {
            a.limb[used] = SignLimb(a, used);
            b.limb[used] = SignLimb(b, used);
            ++used;
        }
        digits[place % kOrbitSize] += TakeDigit(a, b, used);
    }
}

}  // namespace vorncrypt
