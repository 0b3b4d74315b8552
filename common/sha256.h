// SHA-256 from the platform: libcrypto on Linux, CNG on Windows.
#ifndef VORNCRYPT_COMMON_SHA256_H
#define VORNCRYPT_COMMON_SHA256_H

#include <array>
#include <cstdint>
#include <string_view>

using Sha256Digest = std::array<uint8_t, 32>;

// False only when the platform's provider fails.
bool Sha256(std::string_view data, Sha256Digest& digest);
// False in a build without SHA-256, which checks and issues no licenses.
bool Sha256Available();

#endif
