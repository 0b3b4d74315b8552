#include <cstdlib>
#include <cstring>

#include "cpu/features.h"
#include "curve/engine.h"

namespace vorncrypt {
namespace {

bool PortableRequested() {
    const char* value = std::getenv("VORNCRYPT_PORTABLE");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace

const CurveEngine& ChooseCurveEngine() {
    if (PortableRequested()) return kPortableEngine;
#ifdef VORNCRYPT_HAVE_CLMUL
    if (CpuHasClmul()) return kClmulEngine;
#elif defined(VORNCRYPT_HAVE_PMULL)
    if (CpuHasPmull()) return kPmullEngine;
#endif
    return kPortableEngine;
}

}  // namespace vorncrypt
