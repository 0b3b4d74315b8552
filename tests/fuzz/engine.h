// The fuzzers call the library through its exports, on both engines: the
// engine is chosen when VornCrypt_Init builds the tables, so a change of
// engine rebuilds them.
#ifndef VORNCRYPT_TESTS_FUZZ_ENGINE_H
#define VORNCRYPT_TESTS_FUZZ_ENGINE_H

#include <cstdlib>

#include "vorncrypt.h"

inline void UseEngine(bool portable) {
    static int current = -1;
    if (current == static_cast<int>(portable)) return;
    setenv("VORNCRYPT_PORTABLE", portable ? "1" : "0", 1);
    VornCrypt_Quit();
    if (VornCrypt_Init() != 0) std::abort();
    current = portable;
}

#endif
