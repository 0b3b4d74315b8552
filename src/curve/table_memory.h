// Where the tables' storage comes from: the run-time library's heap. Kept
// apart from the tables so that a test can link its own allocator in place
// of this one and make an allocation fail.
#ifndef VORNCRYPT_CURVE_TABLE_MEMORY_H
#define VORNCRYPT_CURVE_TABLE_MEMORY_H

#include <cstddef>

namespace vorncrypt {

// nullptr when memory ran out.
void* AllocateTables(size_t size);
void ReleaseTables(void* tables);

}  // namespace vorncrypt

#endif
