#include <cstdlib>
#include <cstring>

#if defined(__aarch64__) && defined(__AARCH64EL__) && defined(__linux__)
#include <sys/auxv.h>
#endif

#include "curve/engine.h"

namespace vorncrypt {
namespace {

bool PortableRequested() {
    const char* value = std::getenv("VORNCRYPT_PORTABLE");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

#if defined(__x86_64__) || defined(__i386__)
// The compiler's run-time library reads the processor's features once, at
// start-up.
bool ProcessorHasClmul() {
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
}
#elif defined(__aarch64__) && defined(__AARCH64EL__) && defined(__linux__)
// The kernel hands every process its record of the processor's features.
bool ProcessorHasPmull() { return (getauxval(AT_HWCAP) & HWCAP_PMULL) != 0; }
#endif

}  // namespace

const CurveEngine& ChooseCurveEngine() {
    if (PortableRequested()) return kPortableEngine;
#if defined(__x86_64__) || defined(__i386__)
    if (ProcessorHasClmul()) return kClmulEngine;
#elif defined(__aarch64__) && defined(__AARCH64EL__) && defined(__linux__)
    if (ProcessorHasPmull()) return kPmullEngine;
#endif
    return kPortableEngine;
}

}  // namespace vorncrypt
