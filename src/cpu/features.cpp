#include "cpu/features.h"

#ifdef VORNCRYPT_HAVE_PMULL
#include <sys/auxv.h>
#endif

namespace vorncrypt {

#ifdef VORNCRYPT_HAVE_CLMUL
bool CpuHasClmul() { return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2"); }
#endif

#ifdef VORNCRYPT_HAVE_PMULL
bool CpuHasPmull() { return (getauxval(AT_HWCAP) & HWCAP_PMULL) != 0; }
#endif

}  // namespace vorncrypt
