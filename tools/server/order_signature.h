// The signature a store puts on an order: VornCrypt-Signature:
// t=UNIX_SECONDS,v1=HEX, where HEX is the HMAC-SHA256 of t, ".", and the
// raw body, under a secret shared with the store. Two secrets are
// accepted at once while the vendor rotates them.
#ifndef VORNCRYPT_SERVER_ORDER_SIGNATURE_H
#define VORNCRYPT_SERVER_ORDER_SIGNATURE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How far a signature's time may lie from the server's, either way.
constexpr int64_t kSignatureTolerance = 300;

enum class SignatureVerdict {
    kValid,
    kMissing,    // no header
    kMalformed,  // no t= and v1= in it
    kStale,      // its time outside the tolerance
    kWrong,      // no v1 is the HMAC under any secret
};

struct CheckedSignature {
    SignatureVerdict verdict = SignatureVerdict::kMissing;
    int64_t time = 0;
    std::string used;  // the v1 that matched, which the server remembers against replays
};

// header may be null. Each v1 is compared in constant time.
CheckedSignature CheckOrderSignature(const std::vector<std::string>& secrets,
                                     const std::string* header, std::string_view body,
                                     int64_t now);

// The v1 of a body at time t under secret, as a store computes it.
std::string OrderSignatureHex(const std::string& secret, int64_t t, std::string_view body);

#endif
