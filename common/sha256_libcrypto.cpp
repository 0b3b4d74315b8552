/*
 * Hashes data in one libcrypto call; a digest length other than 32 bytes is failure.
 */
#include <openssl/evp.h>

#include "sha256.h"

bool Sha256(std::string_view data, Sha256Digest& digest) {
    unsigned int size = 0;
    return EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha256(), nullptr) == 1 &&
           size == digest.size();
}

bool Sha256Available() { return true; }
