// The operating system's random source: getrandom on Linux,
// BCryptGenRandom on Windows.
#ifndef VORNCRYPT_COMMON_SYSTEM_RANDOM_H
#define VORNCRYPT_COMMON_SYSTEM_RANDOM_H

#include <cstddef>

// Fills all of bytes, or returns false.
bool FillRandom(unsigned char* bytes, size_t size);

#endif
