/*
 * Explains why VornCrypt_Init failed, from the environment and, where an engine was chosen there,
 * by trying each known engine in turn. A trial overwrites VORNCRYPT_ENGINE for the whole process
 * and runs Init again, so InitFailure puts the chosen name back once the trials are over.
 */
#include "engines.h"

#include <cstdlib>
#include <cstring>

#include "vorncrypt.h"

namespace {

// The names VORNCRYPT_ENGINE takes (docs/engine.md), the fastest first.
const char* const kEngineNames[] = {"avx512", "clmul", "pmull", "portable"};

void SetEngine(const char* name) {
#if defined(_WIN32)
    _putenv_s("VORNCRYPT_ENGINE", name);
#else
    setenv("VORNCRYPT_ENGINE", name, 1);
#endif
}

// Whether Init takes the engine: the library itself is asked, so the
// answer is this build's and this processor's.
bool Runs(const char* name) {
    SetEngine(name);
    const bool runs = VornCrypt_Init() == 0;
    if (runs) VornCrypt_Quit();
    return runs;
}

}  // namespace

std::string InitFailure() {
    const char* portable = std::getenv("VORNCRYPT_PORTABLE");
    const char* chosen = std::getenv("VORNCRYPT_ENGINE");
    if (chosen == nullptr || chosen[0] == '\0' ||
        (portable != nullptr && portable[0] != '\0' && std::strcmp(portable, "0") != 0)) {
        return "out of memory";
    }
    // Copied before the trials, because setting the variable may invalidate the pointer that
    // getenv gave.
    const std::string name = chosen;
    std::string here;
    bool known = false;
    for (const char* engine : kEngineNames) {
        known = known || name == engine;
        if (Runs(engine)) here += std::string(here.empty() ? "" : ", ") + engine;
    }
    SetEngine(name.c_str());
    // A plain search is enough, as no engine's name is part of another's.
    if (known && here.find(name) != std::string::npos) return "out of memory";
    return "VORNCRYPT_ENGINE=" + name + ": " +
           (known ? "this processor or build lacks that engine" : "no engine has that name") +
           "; this one has " + here + " (or leave VORNCRYPT_ENGINE unset for the fastest)";
}
