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

// A signed integer of 288 bits in two's complement, for the phi-adic
// expansion of public scalars.
constexpr int kWideLimbs = 9;

struct Wide {
    uint32_t limb[kWideLimbs];
};

Wide Add(const Wide& a, const Wide& b) {
    Wide r;
    uint64_t carry = 0;
    for (int i = 0; i < kWideLimbs; ++i) {
        carry += uint64_t{a.limb[i]} + b.limb[i];
        r.limb[i] = static_cast<uint32_t>(carry);
        carry >>= 32;
    }
    return r;
}

Wide Negated(const Wide& a) {
    Wide r;
    uint64_t carry = 1;
    for (int i = 0; i < kWideLimbs; ++i) {
        carry += uint64_t{~a.limb[i]};
        r.limb[i] = static_cast<uint32_t>(carry);
        carry >>= 32;
    }
    return r;
}

Wide FromSmall(int32_t v) {
    Wide r;
    for (uint32_t& limb : r.limb) limb = v < 0 ? 0xFFFFFFFFu : 0u;
    r.limb[0] = static_cast<uint32_t>(v);
    return r;
}

Wide Times33(const Wide& a) {
    Wide r;
    uint64_t carry = 0;
    for (int i = 0; i < kWideLimbs; ++i) {
        carry += uint64_t{a.limb[i]} * 33;
        r.limb[i] = static_cast<uint32_t>(carry);
        carry >>= 32;
    }
    return r;
}

// a / 2^15 for a multiple of 2^15, keeping the sign.
Wide ShiftedRight15(const Wide& a) {
    Wide r;
    for (int i = 0; i < kWideLimbs - 1; ++i) r.limb[i] = (a.limb[i] >> 15) | (a.limb[i + 1] << 17);
    r.limb[kWideLimbs - 1] =
        static_cast<uint32_t>(static_cast<int32_t>(a.limb[kWideLimbs - 1]) >> 15);
    return r;
}

bool IsZero(const Wide& a) {
    for (uint32_t limb : a.limb) {
        if (limb != 0) return false;
    }
    return true;
}

}  // namespace

// Digits are taken from a + b phi: d = a mod 2^15, centred, then
// (a - d + b phi) / phi = (33 c + b) - c phi with c = (a - d) / 2^15, as
// 1/phi = (33 - phi) / 2^15. The norm a^2 + 33 a b + 2^15 b^2 falls by
// 2^15 a step, so about 34 digits end a 256-bit r.
void PhiDigits(int32_t (&digits)[kOrbitSize], const Uint256& r) {
    for (int32_t& digit : digits) digit = 0;
    Wide a{}, b{};
    for (int i = 0; i < kUint256Limbs; ++i) a.limb[i] = r.limb[i];
    for (int place = 0; !IsZero(a) || !IsZero(b); ++place) {
        int32_t digit = static_cast<int32_t>(a.limb[0] & 0x7FFF);
        if (digit >= 0x4000) digit -= 0x8000;
        digits[place % kOrbitSize] += digit;
        const Wide c = ShiftedRight15(Add(a, FromSmall(-digit)));
        a = Add(Times33(c), b);
        b = Negated(c);
    }
}

}  // namespace vorncrypt
