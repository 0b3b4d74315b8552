// Secret numbers of the host program: drawn from the system's random
// source and wiped after use.
#ifndef VORNCRYPT_COMMON_SECRETS_H
#define VORNCRYPT_COMMON_SECRETS_H

#include <cstddef>

#include "vorncrypt.h"

// Zeros that the compiler may not drop although the memory is not read
// again.
void Wipe(void* memory, size_t size);
void WipeNumber(BigNumber& number);

// 1 .. n-1, the range of private keys and one-time numbers.
bool InScalarRange(const BigNumber& number);

// Uniform in 1 .. n-1. False when the system's random source fails.
bool DrawScalar(BigNumber& scalar);

#endif
