#include "key_encryption.h"

// A build without libcrypto (for another processor, or on a machine
// without libssl-dev): key files are kept in the clear only.

bool KeyEncryptionAvailable() { return false; }

bool DeriveKey(std::string_view, std::string_view, const ScryptCost&, uint8_t*) { return false; }

bool Aes256Gcm(Direction, const uint8_t*, const uint8_t*, std::string_view, const uint8_t*, size_t,
               uint8_t*, uint8_t*) {
    return false;
}
