/*
 * Passes table storage requests to malloc and free, so new words arrive uninitialised.
 */
#include "field/table_memory.h"

#include <cstdlib>

namespace vorncrypt {

uint16_t* AllocateTableWords(size_t count) {
    return static_cast<uint16_t*>(std::malloc(count * sizeof(uint16_t)));
}

void ReleaseTableWords(uint16_t* words) { std::free(words); }

}  // namespace vorncrypt
