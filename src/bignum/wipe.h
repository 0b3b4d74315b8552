// Clearing secret temporaries in a way the optimiser may not drop because
// the memory is about to go out of scope.
#ifndef VORNCRYPT_BIGNUM_WIPE_H
#define VORNCRYPT_BIGNUM_WIPE_H

#include <cstddef>

namespace vorncrypt {

void Wipe(void* memory, size_t size);

// Internal linkage, as in bignum/ct.h: units built for other instruction
// sets use it too.
namespace {

template <typename Record>
void WipeRecord(Record& record) {
    Wipe(&record, sizeof record);
}

}  // namespace

// Clears the stack below the caller, where the frames of the functions it
// has called lay: what the compiler spilled there (registers holding
// secrets, the pieces of field elements) is out of reach of any wipe by
// name. kStackWipeBytes is well beyond the deepest call of the secret
// operations.
constexpr size_t kStackWipeBytes = 16 * 1024;
void WipeStack();

}  // namespace vorncrypt

#endif
