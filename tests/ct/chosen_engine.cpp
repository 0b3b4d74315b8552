#include "chosen_engine.h"

#include "curve/engine.h"
#include "curve/tables.h"

const char* ChosenEngineName(void) {
    const vorncrypt::CurveEngine* engine = vorncrypt::ChosenCurveEngine();
    if (engine == nullptr) return "none";
    if (engine == &vorncrypt::kClmulEngine) return "clmul";
    if (engine == &vorncrypt::kPortableEngine) return "portable";
    return "other";
}
