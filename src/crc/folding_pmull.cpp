// The folding engine on ARMv8's polynomial multiplication, PMULL
// (crc/folding_impl.h). This unit alone is compiled with the crypto
// extension (src/CMakeLists.txt) and runs only after CpuCanFoldCrc.
// Nothing but CrcByFolding leaves it: its helpers have internal linkage, so
// the linker can never pick a copy built with the newer instructions for
// code that runs anywhere.
#include "cpu/pmull_products.h"
#include "crc/folding_impl.h"

namespace vorncrypt {
namespace {

// The processor runs little-endian, so a lane loads as it lies in memory.
struct Pmull {
    using Lane = uint64x2_t;

    static Lane Load(const unsigned char* p) { return vreinterpretq_u64_u8(vld1q_u8(p)); }
    static Lane Multipliers(uint64_t for_first_half, uint64_t for_last_half) {
        return vcombine_u64(vcreate_u64(for_first_half), vcreate_u64(for_last_half));
    }
    static Lane Xor(Lane a, Lane b) { return veorq_u64(a, b); }
    static Lane And(Lane a, Lane b) { return vandq_u64(a, b); }
    static Lane ProductOfFirstHalves(Lane a, Lane b) { return PmullOfLowHalves(a, b); }
    static Lane ProductOfLastHalves(Lane a, Lane b) { return PmullOfHighHalves(a, b); }
    template <int n>
    static Lane DropBytes(Lane a) {
        return vreinterpretq_u64_u8(vextq_u8(vreinterpretq_u8_u64(a), vdupq_n_u8(0), n));
    }
    static uint32_t SecondWord(Lane a) { return vgetq_lane_u32(vreinterpretq_u32_u64(a), 1); }
};

}  // namespace

uint32_t CrcByFolding(uint32_t crc, const unsigned char* data, size_t length) {
    return Folding<Pmull>::Run(crc, data, length);
}

}  // namespace vorncrypt
