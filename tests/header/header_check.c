/* Compiled as C and as C++ in each language version a host may use, with
 * -pedantic-errors: the public header must stand alone in every one, and
 * its version must be the project's, which the build passes in. */
#include "vorncrypt.h"

#if VORNCRYPT_VERSION_MAJOR != PROJECT_VERSION_MAJOR || \
    VORNCRYPT_VERSION_MINOR != PROJECT_VERSION_MINOR || \
    VORNCRYPT_VERSION_PATCH != PROJECT_VERSION_PATCH
#error "the header's version macros are not the project's version"
#endif

/* The records are complete types of the documented sizes, usable as
 * ordinary objects. */
static NumberPair pair;
typedef char pair_is_two_numbers[sizeof pair.first + sizeof pair.second == sizeof pair ? 1 : -1];

int main(void) {
    VornCrypt_PairBegin(&pair);
    return AssembleKeys(&pair, "") + (int)sizeof(pair_is_two_numbers) - 1;
}
