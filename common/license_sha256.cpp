// The license format's one implementation is the C helper that hosts
// compile into their programs (bindings/c); the tool and the key server
// build it on the host system's SHA-256.
#include <cstring>
#include <string_view>

#include "sha256.h"
#include "vorncrypt_license.h"

extern "C" int VornCryptLicense_HostSha256(const unsigned char* data, size_t size,
                                           unsigned char digest[32]) {
    Sha256Digest full;
    if (!Sha256(std::string_view(reinterpret_cast<const char*>(data), size), full)) return 0;
    std::memcpy(digest, full.data(), full.size());
    return 1;
}
