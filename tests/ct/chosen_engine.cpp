#include "chosen_engine.h"

#include "curve/engine.h"
#include "curve/tables.h"

const char* ChosenEngineName(void) {
    const vorncrypt::CurveEngine* engine = vorncrypt::ChosenCurveEngine();
    if (engine == nullptr) return "none";
#if defined(__x86_64__) || defined(__i386__)
    if (engine == &vorncrypt::kClmulEngine) return "clmul";
#endif
#if defined(__aarch64__) && defined(__AARCH64EL__) && defined(__linux__)
    if (engine == &vorncrypt::kPmullEngine) return "pmull";
#endif
    if (engine == &vorncrypt::kPortableEngine) return "portable";
    return "other";
}
