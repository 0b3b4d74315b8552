#include <cstdlib>
#include <cstring>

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
#endif

}  // namespace

const CurveEngine& ChooseCurveEngine() {
    if (PortableRequested()) return kPortableEngine;
#if defined(__x86_64__) || defined(__i386__)
    if (ProcessorHasClmul()) return kClmulEngine;
#endif
    return kPortableEngine;
}

}  // namespace vorncrypt
