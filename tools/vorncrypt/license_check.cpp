/*
 * Decodes a typed key to the value it carries, decides what that value is for the given name, and
 * turns the verdict into a status and one line. CheckAnyKey assembles the pair, checks its range,
 * decodes it and classifies the value; a license that passes is then weighed against the revoked
 * list and the day. Other outcomes are reported through Plain. The KeyChecker is only read, so its
 * list must be sorted beforehand, as ReadRevokedSerials leaves it.
 */
#include "license_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "calendar.h"
#include "issuing.h"
#include "license.h"
#include "license_text.h"
#include "numbers.h"

namespace {

// What VornCrypt_Verify requires of a pair beside its value:
// 1 <= r < n and 0 <= s < n. Checked here so that one decode serves.
bool InPairRange(const NumberPair& pair) {
    static const BigNumber order = BasePointOrder();
    return !IsZero(pair.first) && Compare(pair.first, order) < 0 && Compare(pair.second, order) < 0;
}

const char* StatusWord(KeyStatus status) {
    switch (status) {
        case KeyStatus::kValid:
            return "valid";
        case KeyStatus::kExpired:
            return "expired";
        case KeyStatus::kRevoked:
            return "revoked";
        case KeyStatus::kInvalid:
        case KeyStatus::kNotAKey:
            break;
    }
    return "invalid";
}

// An empty reason is left out, which gives "invalid" alone and no reason member in JSON. Only the
// reason goes through JsonString, as the status words hold nothing to escape.
KeyReport Plain(const KeyChecker& checker, KeyStatus status, const std::string& reason = {}) {
    const std::string word = StatusWord(status);
    if (checker.json) {
        return {status, "{\"status\":\"" + word + "\"" +
                            (reason.empty() ? "" : ",\"reason\":" + JsonString(reason)) + "}"};
    }
    return {status, reason.empty() ? word : word + ": " + reason};
}

KeyStatus LicenseStatus(const KeyChecker& checker, const License& license) {
    // Revocation is asked first, so a license both revoked and expired reads as revoked. The
    // search needs ascending order; in an unsorted list it could miss a serial.
    if (std::binary_search(checker.revoked.begin(), checker.revoked.end(), license.serial)) {
        return KeyStatus::kRevoked;
    }
    // The expiry day itself still counts: with expiry 20000, day 20000 is valid and day 20001 is
    // expired.
    return license.expiry != 0 && checker.today > license.expiry ? KeyStatus::kExpired
                                                                 : KeyStatus::kValid;
}

}  // namespace

int KeyExitStatus(KeyStatus status) {
    switch (status) {
        case KeyStatus::kValid:
            return 0;
        case KeyStatus::kExpired:
            return 3;
        case KeyStatus::kRevoked:
            return 4;
        case KeyStatus::kInvalid:
        case KeyStatus::kNotAKey:
            break;
    }
    return 1;
}

KeyReport NotAKey(const KeyChecker& checker) { return Plain(checker, KeyStatus::kNotAKey); }

KeyReport CheckAnyKey(const KeyChecker& checker, const std::string& name_bytes,
                      const std::string& typed_key) {
    NumberPair pair;
    if (AssembleKeys(&pair, Cooked(CookKey, typed_key).c_str()) == 0) {
        return NotAKey(checker);
    }
    if (!InPairRange(pair)) return Plain(checker, KeyStatus::kInvalid);
    BigNumber value;
    VornCrypt_DecodePublic(&checker.public_key, &value, &pair);
    const ReadValue read = ReadLicenseValue(value, Cooked(CookText, name_bytes));
    switch (read.kind) {
        case ValueKind::kPlain: {
            // ReadLicenseValue calls a value plain by its size alone, so it has still to be
            // compared with this name's own checksum.
            const BigNumber expected = NameValue(name_bytes);
            return Plain(checker,
                         Compare(value, expected) == 0 ? KeyStatus::kValid : KeyStatus::kInvalid);
        }
        case ValueKind::kUnknownVersion:
            return Plain(
                checker, KeyStatus::kInvalid,
                "license version " + std::to_string(read.version) + " is unknown to this checker");
        // Neither case gives a reason, so a made-up value and a license for another name get the
        // same answer.
        case ValueKind::kNeither:
        case ValueKind::kWrongDigest:
            return Plain(checker, KeyStatus::kInvalid);
        case ValueKind::kLicense:
            break;
    }
    const KeyStatus status = LicenseStatus(checker, read.license);
    const std::string word = StatusWord(status);
    // The fields are reported whatever the status, so an expired or revoked license still shows
    // what it was for.
    if (!checker.json) return {status, word + " " + LicenseTextFields(read.license, checker.today)};
    return {status, "{\"status\":\"" + word + "\"," +
                        LicenseJsonMembers(read.license, &checker.today) + "}"};
}

std::string ReadRevokedSerials(const std::string& path, std::vector<uint32_t>& serials) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return "cannot read revocation list '" + path + "': " + std::strerror(errno);
    }
    std::string problem;
    char line[256];
    // continue still runs the increment, so blank and comment lines count towards the line number
    // in a message.
    for (size_t number = 1; problem.empty() && std::fgets(line, sizeof line, file); ++number) {
        std::string text(line);
        while (!text.empty() &&
               (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
            text.pop_back();
        }
        if (text.empty() || text[0] == '#') continue;
        uint32_t serial = 0;
        if (!ParseDecimal(text, UINT32_MAX, serial)) {
            problem = "revocation list '" + path + "', line " + std::to_string(number) +
                      ": not a serial (0 to 4294967295)";
        }
        serials.push_back(serial);
    }
    std::fclose(file);
    // Serials are appended above, so the sort also covers what the vector held before, as the
    // binary search in LicenseStatus needs.
    std::sort(serials.begin(), serials.end());
    return problem;
}
