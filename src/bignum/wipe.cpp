#include "bignum/wipe.h"

#include <cstring>

namespace vorncrypt {

// The empty asm takes the memory as an input and clobbers memory, so the
// compiler must assume the zeros are read afterwards and keep the stores.
void Wipe(void* memory, size_t size) {
    std::memset(memory, 0, size);
    __asm__ __volatile__("" : : "r"(memory) : "memory");
}

// Its frame lies where the frames of the caller's callees lay.
__attribute__((noinline)) void WipeStack() {
    unsigned char area[kStackWipeBytes];
    Wipe(area, sizeof area);
}

}  // namespace vorncrypt
