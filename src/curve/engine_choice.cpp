#include <cstdlib>
#include <cstring>

#include "curve/engine.h"

namespace vorncrypt {
namespace {

bool PortableRequested() {
    const char* value = std::getenv("VORNCRYPT_PORTABLE");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

// The compiler's run-time library reads the processor's features once, at
// start-up.
bool ProcessorHasClmul() {
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
}

}  // namespace

const CurveEngine& ChooseCurveEngine() {
    return ProcessorHasClmul() && !PortableRequested() ? kClmulEngine : kPortableEngine;
}

}  // namespace vorncrypt
