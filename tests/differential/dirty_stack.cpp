#include "differential/dirty_stack.h"

#include <cstddef>

namespace vorncrypt::differential {
namespace {

constexpr size_t kWords = 32 * 1024;

}  // namespace

// The empty asm statement makes the compiler assume the area is read after
// it is filled, so the stores stay.
__attribute__((noinline)) void DirtyStack() {
    uint16_t area[kWords];
    for (uint16_t& word : area) word = kStackWord;
    __asm__ __volatile__("" : : "r"(area) : "memory");
}

}  // namespace vorncrypt::differential
