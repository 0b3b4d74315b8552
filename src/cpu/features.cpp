#include "cpu/features.h"

#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
#include <cpuid.h>
#endif
#ifdef VORNCRYPT_HAVE_PMULL
#include <sys/auxv.h>
#endif

namespace vorncrypt {

#ifdef VORNCRYPT_HAVE_CLMUL
bool CpuHasClmul() { return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2"); }
#endif

#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
// The processor's word (CPUID) that it has the instructions, and the
// operating system's (XGETBV, which CPUID's OSXSAVE allows) that it saves
// the SSE, AVX and opmask registers and both parts of the zmm ones on a
// switch of threads: XCR0 bits 1, 2, 5, 6 and 7.
bool CpuHasAvx512Clmul() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || (c & bit_OSXSAVE) == 0 || (c & bit_PCLMUL) == 0) {
        return false;
    }
    unsigned saved, saved_high;
    __asm__("xgetbv" : "=a"(saved), "=d"(saved_high) : "c"(0));
    constexpr unsigned kZmmState = 0xE6;
    if ((saved & kZmmState) != kZmmState) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b & bit_AVX512F) != 0 && (b & bit_AVX512VL) != 0 && (b & bit_AVX512BW) != 0 &&
           (c & bit_AVX512VBMI2) != 0 && (c & bit_VPCLMULQDQ) != 0;
}
#endif

#ifdef VORNCRYPT_HAVE_PMULL
bool CpuHasPmull() { return (getauxval(AT_HWCAP) & HWCAP_PMULL) != 0; }
#endif

}  // namespace vorncrypt
