#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <climits>

#include "sha256.h"

namespace {

// Opening the provider costs more than hashing a name, so it is opened
// once and kept for the life of the process.
BCRYPT_ALG_HANDLE Sha256Provider() {
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        return BCRYPT_SUCCESS(
                   BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0))
                   ? opened
                   : nullptr;
    }();
    return provider;
}

}  // namespace

bool Sha256(std::string_view data, Sha256Digest& digest) {
    const BCRYPT_ALG_HANDLE provider = Sha256Provider();
    return provider != nullptr && data.size() <= ULONG_MAX &&
           BCRYPT_SUCCESS(BCryptHash(
               provider, nullptr, 0, reinterpret_cast<PUCHAR>(const_cast<char*>(data.data())),
               static_cast<ULONG>(data.size()), digest.data(), static_cast<ULONG>(digest.size())));
}

bool Sha256Available() { return Sha256Provider() != nullptr; }
