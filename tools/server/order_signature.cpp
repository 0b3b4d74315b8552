/*
 * Checks that an order's body was signed under one of the shared secrets at about the present
 * time, and makes such signatures. CheckOrderSignature parses the header, then tests the time, and
 * only then computes an HMAC for each secret to compare with the candidates. The verdict is set to
 * a stage's failure before that stage can return, so an early return reports the right cause.
 * Refusing a signature used before is left to the caller, who gets it in the used field.
 */
#include "order_signature.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

namespace {

using Mac = std::array<unsigned char, 32>;

bool MacOf(const std::string& secret, int64_t t, std::string_view body, Mac& mac) {
    // The body must be the bytes as received: time 1700000000 and body {} are signed as
    // 1700000000.{} and JSON written out anew could differ.
    const std::string message = std::to_string(t) + "." + std::string(body);
    unsigned int size = 0;
    return HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
                reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac.data(),
                &size) != nullptr &&
           size == mac.size();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool FromHex(std::string_view hex, Mac& mac) {
    if (hex.size() != 2 * mac.size()) return false;
    for (size_t i = 0; i < mac.size(); ++i) {
        const int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        mac[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

CheckedSignature CheckOrderSignature(const std::vector<std::string>& secrets,
                                     const std::string* header, std::string_view body,
                                     int64_t now) {
    CheckedSignature checked;
    if (header == nullptr) return checked;
    checked.verdict = SignatureVerdict::kMalformed;
    std::vector<std::string_view> candidates;
    bool has_time = false;
    std::string_view rest = *header;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view part = Trimmed(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (part.substr(0, 2) == "t=") {
            const std::string_view digits = part.substr(2);
            // A second t= is refused, as it would leave unclear which time was signed. At most
            // twelve digits keep stoll from overflowing.
            if (has_time || digits.empty() || digits.size() > 12 ||
                digits.find_first_not_of("0123456789") != std::string_view::npos) {
                return checked;
            }
            has_time = true;
            checked.time = std::stoll(std::string(digits));
        } else if (part.substr(0, 3) == "v1=") {
            candidates.push_back(part.substr(3));
        }
    }
    if (!has_time || candidates.empty()) return checked;
    // Both ends are included: with now at 1000, times 700 to 1300 pass and 699 is stale.
    if (checked.time < now - kSignatureTolerance || checked.time > now + kSignatureTolerance) {
        checked.verdict = SignatureVerdict::kStale;
        return checked;
    }
    checked.verdict = SignatureVerdict::kWrong;
    for (const std::string& secret : secrets) {
        Mac expected;
        if (!MacOf(secret, checked.time, body, expected)) continue;
        for (const std::string_view candidate : candidates) {
            Mac given;
            if (FromHex(candidate, given) &&
                CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0) {
                checked.verdict = SignatureVerdict::kValid;
                checked.used = std::string(candidate);
                // FromHex takes either case, so AB and ab must be remembered as one signature.
                // Setting this bit makes A to F small and leaves digits, which have it already,
                // unchanged.
                for (char& c : checked.used) c = static_cast<char>(c | 0x20);  // one spelling
            }
        }
        // The expected MAC would itself pass as a signature, so this copy is wiped.
        OPENSSL_cleanse(expected.data(), expected.size());
    }
    return checked;
}

std::string OrderSignatureHex(const std::string& secret, int64_t t, std::string_view body) {
    Mac mac;
    // An empty result means the HMAC failed; otherwise it is 64 small hex digits.
    if (!MacOf(secret, t, body, mac)) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : mac) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}
