#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <climits>

#include "system_random.h"

// The system's preferred generator needs no algorithm handle, so there is
// nothing to open or close.
bool FillRandom(unsigned char* bytes, size_t size) {
    return size <= ULONG_MAX &&
           BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}
