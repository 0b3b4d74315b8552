/*
 * Derives keys with scrypt and seals or opens data with AES-256-GCM through Windows' CNG.
 * DeriveKey hands Pbkdf2 to the shared Scrypt routine as its building block, while Aes256Gcm runs
 * a single Pass and clears the output of a failed opening. Both rest on two provider handles,
 * opened at first use and shared by later calls. If opening a provider fails, the null is kept as
 * well, so the calls that need it go on returning false until the process ends.
 */
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <climits>

#include "key_encryption.h"
#include "scrypt.h"

// CNG: PBKDF2 under scrypt, and AES-GCM. Each provider is opened once and
// kept for the life of the process, as the SHA-256 one is.

namespace {

BCRYPT_ALG_HANDLE OpenProvider(const wchar_t* algorithm, ULONG flags) {
    BCRYPT_ALG_HANDLE opened = nullptr;
    return BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&opened, algorithm, nullptr, flags))
               ? opened
               : nullptr;
}

BCRYPT_ALG_HANDLE HmacSha256() {
    // A static local is initialised once even when several threads arrive together, so no lock is
    // needed. The HMAC flag is there because CNG's PBKDF2 takes a hash provider opened for HMAC.
    static const BCRYPT_ALG_HANDLE provider =
        OpenProvider(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    return provider;
}

BCRYPT_ALG_HANDLE AesGcm() {
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE opened = OpenProvider(BCRYPT_AES_ALGORITHM, 0);
        // The chaining mode is set on the provider, so keys generated from it later inherit GCM.
        // The size is in bytes and counts the wide terminator. A provider that refuses the mode is
        // closed and given up, since it would otherwise encrypt in CNG's default mode, CBC.
        if (opened != nullptr &&
            !BCRYPT_SUCCESS(BCryptSetProperty(
                opened, BCRYPT_CHAINING_MODE,
                reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_GCM)),
                sizeof BCRYPT_CHAIN_MODE_GCM, 0))) {
            BCryptCloseAlgorithmProvider(opened, 0);
            opened = nullptr;
        }
        return opened;
    }();
    return provider;
}

// CNG's parameters are not const even for input, hence the cast; the bytes passed this way are
// only read.
PUCHAR Bytes(std::string_view text) {
    return reinterpret_cast<PUCHAR>(const_cast<char*>(text.data()));
}

// The iteration count is 1, as scrypt prescribes: its cost comes from the memory mixing between
// its PBKDF2 calls. The lengths are checked before the casts because ULONG has 32 bits and would
// silently cut a longer size_t.
bool Pbkdf2(std::string_view password, std::string_view salt, uint8_t* out, size_t size) {
    return HmacSha256() != nullptr && password.size() <= ULONG_MAX && salt.size() <= ULONG_MAX &&
           size <= ULONG_MAX &&
           BCRYPT_SUCCESS(BCryptDeriveKeyPBKDF2(
               HmacSha256(), Bytes(password), static_cast<ULONG>(password.size()), Bytes(salt),
               static_cast<ULONG>(salt.size()), 1, out, static_cast<ULONG>(size), 0));
}

// One pass of AES-256-GCM; the key object lives in CNG's memory for the
// pass alone, and destroying it wipes it.
bool Pass(bool sealing, const uint8_t* key, const uint8_t* nonce, std::string_view associated,
          const uint8_t* in, size_t size, uint8_t* out, uint8_t* tag) {
    BCRYPT_KEY_HANDLE handle = nullptr;
    if (AesGcm() == nullptr || size > ULONG_MAX || associated.size() > ULONG_MAX ||
        !BCRYPT_SUCCESS(BCryptGenerateSymmetricKey(AesGcm(), &handle, nullptr, 0,
                                                   const_cast<PUCHAR>(key), kDerivedKeySize, 0))) {
        return false;
    }
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
    // Zeroes the structure and fills in its size and version, so it must come before the fields
    // are set.
    BCRYPT_INIT_AUTH_MODE_INFO(info);
    info.pbNonce = const_cast<PUCHAR>(nonce);
    info.cbNonce = kNonceSize;
    info.pbAuthData = Bytes(associated);
    info.cbAuthData = static_cast<ULONG>(associated.size());
    // Encryption writes the tag here; decryption reads it and fails when it does not match.
    info.pbTag = tag;
    info.cbTag = kTagSize;
    ULONG length = 0;
    const ULONG count = static_cast<ULONG>(size);
    // GCM needs no padding, so the output is as long as the input and count serves for both. The
    // nonce travels in info, which is why the IV arguments are null and 0.
    const NTSTATUS status = sealing ? BCryptEncrypt(handle, const_cast<PUCHAR>(in), count, &info,
                                                    nullptr, 0, out, count, &length, 0)
                                    : BCryptDecrypt(handle, const_cast<PUCHAR>(in), count, &info,
                                                    nullptr, 0, out, count, &length, 0);
    // Destroyed before the status is looked at, so the key object goes on failure as well.
    BCryptDestroyKey(handle);
    return BCRYPT_SUCCESS(status) && length == count;
}

}  // namespace

bool KeyEncryptionAvailable() { return true; }

bool DeriveKey(std::string_view passphrase, std::string_view salt, const ScryptCost& cost,
               uint8_t* key) {
    return Scrypt(Pbkdf2, passphrase, salt, cost, key, kDerivedKeySize);
}

bool Aes256Gcm(Direction direction, const uint8_t* key, const uint8_t* nonce,
               std::string_view associated, const uint8_t* in, size_t size, uint8_t* out,
               uint8_t* tag) {
    const bool sealing = direction == Direction::kSeal;
    if (Pass(sealing, key, nonce, associated, in, size, out, tag)) return true;
    // A failed opening may have left unauthenticated plaintext in out. SecureZeroMemory is used
    // because the compiler may not drop it as a dead store.
    if (!sealing) SecureZeroMemory(out, size);
    return false;
}
