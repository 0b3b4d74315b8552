// The public-key exports behind the differential tests' table of
// operations, so that a fuzzer holds the exported layer to the reference.
#ifndef VORNCRYPT_TESTS_FUZZ_EXPORTED_OPERATIONS_H
#define VORNCRYPT_TESTS_FUZZ_EXPORTED_OPERATIONS_H

#include "differential/operations.h"

namespace vorncrypt::differential {

// Signs by VornCrypt_Sign; VornCrypt_EncodePublic is the same function.
extern const PublicKeyOperations kExports;
// The same, signing by VornCrypt_EncodePublic.
extern const PublicKeyOperations kExportsEncodePublic;

}  // namespace vorncrypt::differential

#endif
