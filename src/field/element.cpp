/*
 * Brings field elements to their unique form, compares them, takes traces and converts to and from
 * the tower form. Conversions and trace are linear over GF(2), so each is a XOR of table rows or a
 * parity of selected bits. Secret-capable paths visit every row under a mask; the public ones
 * visit set bits only.
 */
#include "field/element.h"

#include "bignum/ct.h"
#include "bignum/wipe.h"
#include "field/basis_change.h"

namespace vorncrypt {
namespace {

constexpr uint64_t kTopBit = uint64_t{1} << 63;

uint64_t Parity64(uint64_t x) {
    // Each fold XORs the upper half into the lower, so bit 0 ends as the parity of all 64 bits:
    // 1011 folds to 10, then to 1.
    for (int shift = 32; shift >= 1; shift /= 2) x ^= x >> shift;
    return x & 1;
}

// out ^= row i for every set bit i of the input, chosen by masks.
void ApplyMatrix(uint64_t (&out)[4], const uint64_t (&rows)[kFieldBits][4],
                 const uint64_t (&in)[4]) {
    uint64_t o0 = 0, o1 = 0, o2 = 0, o3 = 0;
    for (int k = 0; k < 4; ++k) {
        uint64_t word = in[k];
        // The matrix has 255 rows, so the last word gives 63 bits and bit 255 of the input is
        // ignored.
        const int bits = k < 3 ? 64 : kFieldBits - 192;
        for (int b = 0; b < bits; ++b, word >>= 1) {
            const uint64_t mask = MaskOfBit64(word & 1);
            const uint64_t(&row)[4] = rows[64 * k + b];
            o0 ^= row[0] & mask;
            o1 ^= row[1] & mask;
            o2 ^= row[2] & mask;
            o3 ^= row[3] & mask;
        }
    }
    out[0] = o0;
    out[1] = o1;
    out[2] = o2;
    out[3] = o3;
}

}  // namespace

FieldElement FieldCanonical(const FieldElement& a) {
    const uint64_t mask = MaskOfBit64(a.w[3] >> 63);
    FieldElement r = a;
    r.w[3] &= ~kTopBit;
    // A set bit 255 is replaced by z^52 + 1: z^255 alone becomes w[0] = 2^52 + 1 with the other
    // words zero.
    r.w[0] ^= mask & ((uint64_t{1} << kFieldMiddleTerm) | 1);
    return r;
}

uint32_t FieldMaskIfEqual(const FieldElement& a, const FieldElement& b) {
    const FieldElement x = FieldCanonical(a);
    const FieldElement y = FieldCanonical(b);
    uint64_t difference = 0;
    for (int k = 0; k < 4; ++k) difference |= x.w[k] ^ y.w[k];
    // Both halves are folded together, so a difference in the upper 32 bits still counts.
    return MaskIfZero(static_cast<uint32_t>(difference) | static_cast<uint32_t>(difference >> 32));
}

uint32_t FieldMaskIfZero(const FieldElement& a) { return FieldMaskIfEqual(a, FieldElement{}); }

uint32_t FieldTrace(const FieldElement& a) {
    uint64_t sum = 0;
    // Bit 255 has its own entry in the mask, so the redundant form needs no reduction first.
    for (int k = 0; k < 4; ++k) sum ^= a.w[k] & kTraceOfBasis[k];
    return static_cast<uint32_t>(Parity64(sum));
}

// Walks the set bits only: a public input may decide the work.
FieldElement FieldApplyPublicMap(const FieldElement (&rows)[256], const FieldElement& a) {
    FieldElement r{};
    for (int k = 0; k < 4; ++k) {
        // Clearing the lowest set bit each round keeps the word nonzero wherever its trailing
        // zeros are counted.
        for (uint64_t word = a.w[k]; word != 0; word &= word - 1) {
            const FieldElement& row = rows[64 * k + __builtin_ctzll(word)];
            for (int j = 0; j < 4; ++j) r.w[j] ^= row.w[j];
        }
    }
    return r;
}

FieldElement FieldFromTower(const Uint256& tower) {
    uint64_t in[4];
    for (int k = 0; k < 4; ++k) {
        in[k] = (uint64_t{tower.limb[2 * k + 1]} << 32) | tower.limb[2 * k];
    }
    FieldElement r;
    ApplyMatrix(r.w, kTowerToTrinomial, in);
    return r;
}

FieldElement FieldFromPublicTower(const Uint256& tower) {
    FieldElement r{};
    for (int k = 0; k < kUint256Limbs; ++k) {
        for (uint32_t limb = tower.limb[k]; limb != 0; limb &= limb - 1) {
            const int i = 32 * k + __builtin_ctz(limb);
            // Only bit 255 gets here, the last of the last limb; it is ignored, as in
            // FieldFromTower.
            if (i >= kFieldBits) break;
            for (int j = 0; j < 4; ++j) r.w[j] ^= kTowerToTrinomial[i][j];
        }
    }
    return r;
}

// Shared values pass through here, so the copies are wiped.
Uint256 FieldToTower(const FieldElement& a) {
    // ApplyMatrix would drop a set bit 255, so it must be folded down first.
    FieldElement canonical = FieldCanonical(a);
    uint64_t out[4];
    ApplyMatrix(out, kTrinomialToTower, canonical.w);
    Uint256 r;
    for (int k = 0; k < 4; ++k) {
        r.limb[2 * k] = static_cast<uint32_t>(out[k]);
        r.limb[2 * k + 1] = static_cast<uint32_t>(out[k] >> 32);
    }
    WipeRecord(canonical);
    WipeRecord(out);
    return r;
}

FieldElement FieldFromTowerCoefficients(const uint16_t (&coefficients)[17]) {
    Uint256 tower{};
    for (int j = 0; j < 17; ++j) {
        const int bit = 15 * j;
        // A coefficient may straddle two limbs: for j = 2 it starts at bit 30, leaving 2 bits in
        // limb 0 and 13 in limb 1.
        const uint64_t c = uint64_t{coefficients[j]} << (bit % 32);
        tower.limb[bit / 32] |= static_cast<uint32_t>(c);
        // The last coefficient, at bits 240 to 254, ends inside limb 7, which has no limb after
        // it.
        if (bit / 32 + 1 < kUint256Limbs)
            tower.limb[bit / 32 + 1] |= static_cast<uint32_t>(c >> 32);
    }
    return FieldFromTower(tower);
}

}  // namespace vorncrypt
