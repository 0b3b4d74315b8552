// PMULL's two products on 128-bit lanes, for the units compiled with ARMv8's
// crypto extension (the checksum's folding, the field's arithmetic). They
// have internal linkage, so no copy built for the extension is shared with
// code that runs anywhere.
#ifndef VORNCRYPT_CPU_PMULL_PRODUCTS_H
#define VORNCRYPT_CPU_PMULL_PRODUCTS_H

#include <arm_neon.h>

namespace vorncrypt {
namespace {

// The 128-bit carry-less product of the low halves (PMULL) and of the high
// halves (PMULL2).
inline uint64x2_t PmullOfLowHalves(uint64x2_t a, uint64x2_t b) {
    return vreinterpretq_u64_p128(vmull_p64(vgetq_lane_p64(vreinterpretq_p64_u64(a), 0),
                                            vgetq_lane_p64(vreinterpretq_p64_u64(b), 0)));
}
inline uint64x2_t PmullOfHighHalves(uint64x2_t a, uint64x2_t b) {
    return vreinterpretq_u64_p128(
        vmull_high_p64(vreinterpretq_p64_u64(a), vreinterpretq_p64_u64(b)));
}

}  // namespace
}  // namespace vorncrypt

#endif
