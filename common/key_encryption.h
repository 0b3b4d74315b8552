// A private key at rest: scrypt turns a passphrase into a key, AES-256-GCM
// seals the private key under it. libcrypto gives both on Linux; Windows'
// CNG gives AES-GCM and the PBKDF2 that scrypt is built on (scrypt.h). A
// build for another processor has neither (no libcrypto of its own here).
#ifndef VORNCRYPT_COMMON_KEY_ENCRYPTION_H
#define VORNCRYPT_COMMON_KEY_ENCRYPTION_H

#include <cstddef>
#include <cstdint>
#include <string_view>

// scrypt's parameters: N = 2^log2_n, the block size r, the parallelism p.
struct ScryptCost {
    unsigned log2_n;
    uint32_t r;
    uint32_t p;
};

// What keygen writes: 128 MiB and about half a second on a current x86.
constexpr ScryptCost kKeyFileCost{17, 8, 1};

// The most memory any key file may ask of a reader, 128 r N bytes.
constexpr uint64_t kMostScryptMemory = uint64_t{1} << 30;

constexpr size_t kDerivedKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

// False in a build that can neither seal nor open.
bool KeyEncryptionAvailable();

// scrypt(passphrase, salt, N, r, p) into kDerivedKeySize bytes. False when
// the platform refuses (memory, a cost it does not take).
bool DeriveKey(std::string_view passphrase, std::string_view salt, const ScryptCost& cost,
               uint8_t* key);

// AES-256-GCM of size bytes with the associated data, from in to out.
// Sealing writes the tag; opening checks it, and gives false when it does
// not hold (another key, or damage) or the platform fails, with out then
// all zero.
enum class Direction { kSeal, kOpen };
bool Aes256Gcm(Direction direction, const uint8_t* key, const uint8_t* nonce,
               std::string_view associated, const uint8_t* in, size_t size, uint8_t* out,
               uint8_t* tag);

#endif
