// Where the tables' storage comes from: the run-time library's heap. Kept
// apart from the tables so that a test can link its own allocator in place
// of this one and make an allocation fail.
#ifndef VORNCRYPT_FIELD_TABLE_MEMORY_H
#define VORNCRYPT_FIELD_TABLE_MEMORY_H

#include <cstddef>
#include <cstdint>

namespace vorncrypt {

// nullptr when memory ran out.
uint16_t* AllocateTableWords(size_t count);
void ReleaseTableWords(uint16_t* words);

}  // namespace vorncrypt

#endif
