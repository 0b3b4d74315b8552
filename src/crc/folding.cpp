// The folding engine on PCLMULQDQ and SSE2 (crc/folding_impl.h). This unit
// alone is compiled for them (src/CMakeLists.txt) and runs only after
// CpuCanFoldCrc. Nothing but CrcByFolding leaves it: its helpers have
// internal linkage, and it defines no inline function another unit defines
// too, so the linker can never pick a copy built with the newer
// instructions for code that runs anywhere.
#include <emmintrin.h>
#include <wmmintrin.h>

#include "crc/folding_impl.h"

namespace vorncrypt {
namespace {

struct Pclmul {
    using Lane = __m128i;

    static Lane Load(const unsigned char* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static Lane Multipliers(uint64_t for_first_half, uint64_t for_last_half) {
        return _mm_set_epi64x(static_cast<long long>(for_last_half),
                              static_cast<long long>(for_first_half));
    }
    static Lane Xor(Lane a, Lane b) { return _mm_xor_si128(a, b); }
    static Lane And(Lane a, Lane b) { return _mm_and_si128(a, b); }
    static Lane ProductOfFirstHalves(Lane a, Lane b) { return _mm_clmulepi64_si128(a, b, 0x00); }
    static Lane ProductOfLastHalves(Lane a, Lane b) { return _mm_clmulepi64_si128(a, b, 0x11); }
    template <int n>
    static Lane DropBytes(Lane a) {
        return _mm_srli_si128(a, n);
    }
    static uint32_t SecondWord(Lane a) {
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(a, 4)));
    }
};

}  // namespace

uint32_t CrcByFolding(uint32_t crc, const unsigned char* data, size_t length) {
    return Folding<Pclmul>::Run(crc, data, length);
}

}  // namespace vorncrypt
