/*
 * Names the curve engine in use by comparing its address with those of the engines built in, each
 * under its own macro.
 */
#include "chosen_engine.h"

#include "curve/engine.h"
#include "curve/tables.h"

const char* ChosenEngineName(void) {
    const vorncrypt::CurveEngine* engine = vorncrypt::ChosenCurveEngine();
    if (engine == nullptr) return "none";
#ifdef VORNCRYPT_HAVE_CLMUL
    if (engine == &vorncrypt::kClmulEngine) return "clmul";
#endif
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
    if (engine == &vorncrypt::kAvx512Engine) return "avx512";
#endif
#ifdef VORNCRYPT_HAVE_PMULL
    if (engine == &vorncrypt::kPmullEngine) return "pmull";
#endif
    if (engine == &vorncrypt::kPortableEngine) return "portable";
    // Callers get a string in each case, never null.
    return "other";
}
