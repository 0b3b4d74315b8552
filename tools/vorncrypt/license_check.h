// Checking a key of either kind: a plain key's valid or invalid, or a
// license's status and fields, as one line of text or JSON.
#ifndef VORNCRYPT_TOOL_LICENSE_CHECK_H
#define VORNCRYPT_TOOL_LICENSE_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

#include "vorncrypt.h"

enum class KeyStatus { kValid, kInvalid, kExpired, kRevoked, kNotAKey };

// verify's exit status for a key: 0 valid, 1 invalid, 3 expired, 4
// revoked (2 is a usage error).
int KeyExitStatus(KeyStatus status);

struct KeyChecker {
    BigNumber public_key;           // usable
    int64_t today = 0;              // a day since 1970-01-01
    std::vector<uint32_t> revoked;  // sorted
    bool json = false;
};

struct KeyReport {
    KeyStatus status = KeyStatus::kNotAKey;
    std::string line;  // without its line end
};

// The typed key is cooked first, so separators, spaces, line breaks and
// either case are all accepted.
KeyReport CheckAnyKey(const KeyChecker& checker, const std::string& name_bytes,
                      const std::string& typed_key);

// The report on something that is no key text at all.
KeyReport NotAKey(const KeyChecker& checker);

// Empty when the file at path is a list of revoked serials, one decimal
// a line, with blank lines and # comments; else the reason. Sorted. A
// list that carries a signature line must be signed by public_key's
// owner as it stands: one with a serial dropped on its way, or signed by
// someone else, is refused.
std::string ReadRevokedSerials(const std::string& path, const BigNumber& public_key,
                               std::vector<uint32_t>& serials);

#endif
