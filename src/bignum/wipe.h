// Clearing secret temporaries in a way the optimiser may not drop because
// the memory is about to go out of scope.
#ifndef VORNCRYPT_BIGNUM_WIPE_H
#define VORNCRYPT_BIGNUM_WIPE_H

#include <cstddef>

namespace vorncrypt {

void Wipe(void* memory, size_t size);

template <typename Record>
void WipeRecord(Record& record) {
    Wipe(&record, sizeof record);
}

}  // namespace vorncrypt

#endif
