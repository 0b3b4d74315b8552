#include <openssl/evp.h>

#include <cstring>

#include "key_encryption.h"

// libcrypto wipes what it allocates for scrypt and the cipher's key
// schedule when it frees them.

bool KeyEncryptionAvailable() { return true; }

bool DeriveKey(std::string_view passphrase, std::string_view salt, const ScryptCost& cost,
               uint8_t* key) {
    const uint64_t memory = uint64_t{128} * cost.r * (uint64_t{1} << cost.log2_n);
    // Its own bound on the memory is 32 MiB; the cost is checked already,
    // so the bound is set above what it asks.
    return EVP_PBE_scrypt(passphrase.data(), passphrase.size(),
                          reinterpret_cast<const unsigned char*>(salt.data()), salt.size(),
                          uint64_t{1} << cost.log2_n, cost.r, cost.p, memory + (1 << 20), key,
                          kDerivedKeySize) == 1;
}

// The tag is set before opening and read after sealing.
bool Aes256Gcm(Direction direction, const uint8_t* key, const uint8_t* nonce,
               std::string_view associated, const uint8_t* in, size_t size, uint8_t* out,
               uint8_t* tag) {
    const bool sealing = direction == Direction::kSeal;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (context == nullptr) return false;
    int length = 0;
    bool done =
        EVP_CipherInit_ex(context, EVP_aes_256_gcm(), nullptr, key, nonce, sealing ? 1 : 0) == 1 &&
        (sealing || EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1) &&
        EVP_CipherUpdate(context, nullptr, &length,
                         reinterpret_cast<const unsigned char*>(associated.data()),
                         static_cast<int>(associated.size())) == 1 &&
        EVP_CipherUpdate(context, out, &length, in, static_cast<int>(size)) == 1 &&
        EVP_CipherFinal_ex(context, out + length, &length) == 1 &&
        (!sealing || EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1);
    EVP_CIPHER_CTX_free(context);
    if (!done && !sealing) std::memset(out, 0, size);
    return done;
}
