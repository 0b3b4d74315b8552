// Stack left full of a pattern, for tests that would see an operation read
// storage it never wrote.
#ifndef VORNCRYPT_TESTS_DIFFERENTIAL_DIRTY_STACK_H
#define VORNCRYPT_TESTS_DIFFERENTIAL_DIRTY_STACK_H

#include <cstdint>

namespace vorncrypt::differential {

// Every 16-bit word of the stack below the caller, deeper than any export
// reaches, becomes kStackWord. Call it right before the call under test,
// after looking the export up.
void DirtyStack();

// One, so that an unwritten record reads as a plausible number: a count of
// 1 and the value 1 as 16-bit words, and a value whose 16 words are all 1 as
// 32-bit limbs.
constexpr uint16_t kStackWord = 1;

}  // namespace vorncrypt::differential

#endif
