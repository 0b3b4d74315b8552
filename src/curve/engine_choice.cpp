/*
 * Walks a table that pairs each engine with a processor test and returns the first one that
 * passes. The environment is read before the walk: the portable switch wins over a name, and a
 * name limits the walk to its own entry.
 */
#include <cstdlib>
#include <cstring>

#include "cpu/features.h"
#include "curve/engine.h"

namespace vorncrypt {
namespace {

bool Set(const char* value) { return value != nullptr && value[0] != '\0'; }

struct NamedEngine {
    const char* name;
    const CurveEngine* engine;
    bool (*runs_here)();
};

// The last entry's test, so a walk without a name cannot end empty-handed.
bool Always() { return true; }

// The fastest first.
const NamedEngine kEngines[] = {
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
    {"avx512", &kAvx512Engine, CpuHasAvx512Clmul},
#endif
#ifdef VORNCRYPT_HAVE_CLMUL
    {"clmul", &kClmulEngine, CpuHasClmul},
#endif
#ifdef VORNCRYPT_HAVE_PMULL
    {"pmull", &kPmullEngine, CpuHasPmull},
#endif
    {"portable", &kPortableEngine, Always},
};

}  // namespace

const CurveEngine* ChooseCurveEngine() {
    const char* portable = std::getenv("VORNCRYPT_PORTABLE");
    if (Set(portable) && std::strcmp(portable, "0") != 0) return &kPortableEngine;
    const char* name = std::getenv("VORNCRYPT_ENGINE");
    const bool named = Set(name);
    for (const NamedEngine& candidate : kEngines) {
        if (named && std::strcmp(name, candidate.name) != 0) continue;
        if (candidate.runs_here()) return candidate.engine;
        // Going on would reach no other match and hide that the requested engine cannot run.
        if (named) return nullptr;
    }
    // A name no engine of this build has.
    return nullptr;
}

}  // namespace vorncrypt
