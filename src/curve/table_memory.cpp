/*
 * Table storage comes from malloc and goes back through free.
 */
#include "curve/table_memory.h"

#include <cstdlib>

namespace vorncrypt {

void* AllocateTables(size_t size) { return std::malloc(size); }

void ReleaseTables(void* tables) { std::free(tables); }

}  // namespace vorncrypt
