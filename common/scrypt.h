// scrypt (RFC 7914) on a platform's PBKDF2-HMAC-SHA256, for Windows, whose
// CNG has PBKDF2 but no scrypt. Its memory-hard part, ROMix, reads the
// table at places that depend on the passphrase, as every scrypt does: its
// cost is what guards a passphrase, not its timing.
#ifndef VORNCRYPT_COMMON_SCRYPT_H
#define VORNCRYPT_COMMON_SCRYPT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "key_encryption.h"

// PBKDF2-HMAC-SHA256 with one iteration, size bytes into out: false when
// the platform fails.
using Pbkdf2Sha256 = bool (*)(std::string_view password, std::string_view salt, uint8_t* out,
                              size_t size);

// scrypt(passphrase, salt, N, r, p) into size bytes. False when pbkdf2
// fails or the memory cannot be had; every intermediate value is wiped.
bool Scrypt(Pbkdf2Sha256 pbkdf2, std::string_view passphrase, std::string_view salt,
            const ScryptCost& cost, uint8_t* out, size_t size);

#endif
