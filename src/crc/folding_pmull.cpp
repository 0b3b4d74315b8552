// The folding engine on ARMv8's polynomial multiplication (PMULL), step for
// step the x86 one in folding.cpp. This unit alone is compiled with the
// crypto extension (src/CMakeLists.txt) and runs only after CpuCanFoldCrc.
// Nothing but CrcByFolding leaves it: its helpers have internal linkage, so
// the linker can never pick a copy built with the newer instructions for
// code that runs anywhere.
#include <arm_neon.h>

#include "crc/engines.h"
#include "crc/fold_constants.h"

namespace vorncrypt {
namespace {

// A lane holds 16 message bytes as they lie in memory (the processor runs
// little-endian): bit i is the coefficient of x^(127 - i), counted from the
// lane's end.
uint64x2_t Load(const unsigned char* p) { return vreinterpretq_u64_u8(vld1q_u8(p)); }

uint64x2_t Multipliers(uint64_t for_first_half, uint64_t for_last_half) {
    return vcombine_u64(vcreate_u64(for_first_half), vcreate_u64(for_last_half));
}

uint64x2_t ProductOfFirstHalves(uint64x2_t a, uint64x2_t b) {
    return vreinterpretq_u64_p128(vmull_p64(vgetq_lane_p64(vreinterpretq_p64_u64(a), 0),
                                            vgetq_lane_p64(vreinterpretq_p64_u64(b), 0)));
}

// The lane moved on by the distance its multipliers stand for, to within a
// multiple of P: each half times its own power of x.
uint64x2_t Fold(uint64x2_t lane, uint64x2_t multipliers) {
    return veorq_u64(ProductOfFirstHalves(lane, multipliers),
                     vreinterpretq_u64_p128(vmull_high_p64(vreinterpretq_p64_u64(lane),
                                                           vreinterpretq_p64_u64(multipliers))));
}

// The lane without its first n bytes, zeros after.
template <int n>
uint64x2_t DropBytes(uint64x2_t lane) {
    return vreinterpretq_u64_u8(vextq_u8(vreinterpretq_u8_u64(lane), vdupq_n_u8(0), n));
}

// The register of a message that ends with this lane: lane * x^32 mod P.
// Each product of a 32-bit piece and a 33-bit multiplier lands in the low
// 64 bits, reflected, so the next piece is again the lowest 32 bits.
uint32_t Reduce(uint64x2_t lane, const CrcFoldConstants& k) {
    const uint64x2_t low32 = Multipliers(0xFFFFFFFFu, 0);
    // 128 bits to 96: the first half times x^96, onto the last half.
    const uint64x2_t y =
        veorq_u64(ProductOfFirstHalves(lane, Multipliers(k.x96, 0)), DropBytes<8>(lane));
    // 96 bits to 64: the first 32 bits times x^64, onto the other 64.
    const uint64x2_t z = veorq_u64(ProductOfFirstHalves(vandq_u64(y, low32), Multipliers(k.x64, 0)),
                                   DropBytes<4>(y));
    // Barrett: the first 32 bits of z times x^64 / P, cut to its first 32
    // bits, is the quotient z / P; z minus quotient * P is the remainder,
    // in the last 32 bits.
    const uint64x2_t quotient =
        ProductOfFirstHalves(vandq_u64(z, low32), Multipliers(k.barrett_quotient, 0));
    const uint64x2_t multiple =
        ProductOfFirstHalves(vandq_u64(quotient, low32), Multipliers(k.generator, 0));
    return vgetq_lane_u32(vreinterpretq_u32_u64(veorq_u64(z, multiple)), 1);
}

}  // namespace

// Four lanes run side by side, each folded 512 bits on per step, then into
// one lane, which folds 128 bits on per remaining 16 bytes. Fewer than 16
// bytes left, or fewer than 64 to start with, go to the portable engine.
uint32_t CrcByFolding(uint32_t crc, const unsigned char* data, size_t length) {
    if (length < 64) return CrcBySlicing(crc, data, length);
    const CrcFoldConstants& k = kCrcFoldConstants;
    // The register joins the message as its first 32 bits.
    uint64x2_t x0 = veorq_u64(Load(data), Multipliers(crc, 0));
    uint64x2_t x1 = Load(data + 16);
    uint64x2_t x2 = Load(data + 32);
    uint64x2_t x3 = Load(data + 48);
    const uint64x2_t by512 = Multipliers(k.x544, k.x480);
    for (data += 64, length -= 64; length >= 64; data += 64, length -= 64) {
        x0 = veorq_u64(Fold(x0, by512), Load(data));
        x1 = veorq_u64(Fold(x1, by512), Load(data + 16));
        x2 = veorq_u64(Fold(x2, by512), Load(data + 32));
        x3 = veorq_u64(Fold(x3, by512), Load(data + 48));
    }
    const uint64x2_t by128 = Multipliers(k.x160, k.x96);
    uint64x2_t lane = veorq_u64(Fold(x0, by128), x1);
    lane = veorq_u64(Fold(lane, by128), x2);
    lane = veorq_u64(Fold(lane, by128), x3);
    for (; length >= 16; data += 16, length -= 16) {
        lane = veorq_u64(Fold(lane, by128), Load(data));
    }
    return CrcBySlicing(Reduce(lane, k), data, length);
}

}  // namespace vorncrypt
