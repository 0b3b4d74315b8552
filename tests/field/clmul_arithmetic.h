// The carry-less field arithmetic as the typed tests take it. Only units
// compiled with -mpclmul -msse2 may include this; their tests skip where
// the processor lacks the instruction.
#ifndef VORNCRYPT_TESTS_FIELD_CLMUL_ARITHMETIC_H
#define VORNCRYPT_TESTS_FIELD_CLMUL_ARITHMETIC_H

#include "field/clmul.h"

namespace vorncrypt {
namespace {

struct Clmul {
    using F = ClmulField;
    static const char* Missing() {
        return __builtin_cpu_supports("pclmul") ? nullptr
                                                : "this processor has no PCLMULQDQ instruction";
    }
};

}  // namespace
}  // namespace vorncrypt

#endif
