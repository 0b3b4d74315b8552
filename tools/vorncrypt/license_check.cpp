/*
 * Judges a typed key for a name and reports the verdict as a line of text or a JSON object,
 * together with a status that KeyExitStatus turns into an exit code. CheckAnyKey recovers the
 * value from the key with the checker's public key, and the kind of that value decides whether it
 * is compared with the name's checksum or read as a license. A license is then held against the
 * revoked serials and the day in the KeyChecker. ReadRevokedSerials loads such serials in
 * ascending order, which the search for them relies on.
 */
#include "license_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "calendar.h"
#include "issuing.h"
#include "license_text.h"
#include "numbers.h"
#include "vorncrypt_license.h"

namespace {

// The start of a signed list's last line.
const char kSignatureLine[] = "# signature ";

const char* StatusWord(KeyStatus status) {
    switch (status) {
        case KeyStatus::kValid:
            return "valid";
        case KeyStatus::kExpired:
            return "expired";
        case KeyStatus::kRevoked:
            return "revoked";
        // A text that is no key gets the same word as an invalid key; the status in the report
        // still tells the two apart.
        case KeyStatus::kInvalid:
        case KeyStatus::kNotAKey:
            break;
    }
    return "invalid";
}

// Builds a report without license fields. With a reason the text reads "invalid: reason", and the
// JSON gains a "reason" member. The reason is passed through JsonString, while the status words
// are fixed and need no escaping.
KeyReport Plain(const KeyChecker& checker, KeyStatus status, const std::string& reason = {}) {
    const std::string word = StatusWord(status);
    if (checker.json) {
        return {status, "{\"status\":\"" + word + "\"" +
                            (reason.empty() ? "" : ",\"reason\":" + JsonString(reason)) + "}"};
    }
    return {status, reason.empty() ? word : word + ": " + reason};
}

KeyStatus LicenseStatus(const KeyChecker& checker, const VornCryptLicense& license) {
    // Revocation is looked at before expiry, so a license that is both reads as revoked. The
    // binary search needs the serials sorted ascending.
    if (std::binary_search(checker.revoked.begin(), checker.revoked.end(), license.serial)) {
        return KeyStatus::kRevoked;
    }
    // The expiry day itself still counts: with expiry 20000, day 20000 is valid and day 20001 is
    // expired. An expiry of 0 never ends.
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
    BigNumber value;
    // When no value can be recovered, the text alone is examined: one that still assembles into a
    // number pair is an invalid key, anything else is not a key.
    if (!VornCryptLicense_Recover(&checker.public_key, typed_key.c_str(), &value)) {
        NumberPair pair;
        const bool text = AssembleKeys(&pair, Cooked(CookKey, typed_key).c_str()) != 0;
        return text ? Plain(checker, KeyStatus::kInvalid) : NotAKey(checker);
    }
    VornCryptLicense license;
    int version = 0;
    switch (VornCryptLicense_Read(&value, name_bytes.c_str(), &license, &version)) {
        // A plain key carries no fields, so the name's checksum is all there is to compare;
        // neither revocation nor expiry applies to it.
        case VORNCRYPT_VALUE_PLAIN: {
            const BigNumber expected = NameValue(name_bytes);
            return Plain(checker,
                         Compare(value, expected) == 0 ? KeyStatus::kValid : KeyStatus::kInvalid);
        }
        case VORNCRYPT_VALUE_UNKNOWN_VERSION:
            return Plain(
                checker, KeyStatus::kInvalid,
                "license version " + std::to_string(version) + " is unknown to this checker");
        case VORNCRYPT_VALUE_NONE:
            return Plain(checker, KeyStatus::kInvalid);
        // The one case that leaves the switch, for the handling of license fields below.
        case VORNCRYPT_VALUE_LICENSE:
            break;
    }
    const KeyStatus status = LicenseStatus(checker, license);
    const std::string word = StatusWord(status);
    // An expired or revoked license still lists its fields after the word, so the reader sees
    // which license it was.
    if (!checker.json) return {status, word + " " + LicenseTextFields(license, checker.today)};
    return {status,
            "{\"status\":\"" + word + "\"," + LicenseJsonMembers(license, &checker.today) + "}"};
}

// On failure returns the reason and leaves serials as it was, since it is resized only after the
// whole list has passed.
std::string ReadRevokedSerials(const std::string& path, const BigNumber& public_key,
                               std::vector<uint32_t>& serials) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return "cannot read revocation list '" + path + "': " + std::strerror(errno);
    }
    std::string text;
    char block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
    // fread returns 0 at the end of the file and on an error alike, so ferror decides. errno is
    // saved before fclose, which may change it.
    const int error = std::ferror(file) != 0 ? errno : 0;
    std::fclose(file);
    if (error != 0) return "cannot read revocation list '" + path + "': " + std::strerror(error);
    const VornCryptListStatus signature =
        VornCryptRevocation_Check(&public_key, text.data(), text.size(), nullptr, nullptr, 0);
    // A signature line that does not end the list has had lines put after
    // it, which the signature does not vouch for.
    const bool carries_signature =
        text.compare(0, sizeof kSignatureLine - 1, kSignatureLine) == 0 ||
        text.find(std::string("\n") + kSignatureLine) != std::string::npos;
    // A list with no signature line at all is accepted as unsigned. If a line "17" is put after
    // the signature line, the list counts as unsigned but still carries that line, and is refused.
    if (signature == VORNCRYPT_LIST_INVALID ||
        (signature == VORNCRYPT_LIST_UNSIGNED && carries_signature)) {
        return "revocation list '" + path +
               "' carries a signature that does not hold: it is not this public key's owner's, "
               "or the list was changed after it was signed";
    }
    // The first pass stores nothing: it counts the serials and finds a bad line, with 0 meaning
    // none. The second fills a vector of exactly that size, and its result needs no test because
    // the same text has just passed.
    uint32_t count = 0;
    const size_t bad_line =
        VornCryptRevocation_Serials(text.data(), text.size(), nullptr, 0, &count);
    if (bad_line != 0) {
        return "revocation list '" + path + "', line " + std::to_string(bad_line) +
               ": not a serial (0 to 4294967295, at most 10 digits)";
    }
    serials.resize(count);
    VornCryptRevocation_Serials(text.data(), text.size(), serials.data(), count, &count);
    // LicenseStatus searches by halves and needs this order; a serial listed twice does no harm.
    std::sort(serials.begin(), serials.end());
    return {};
}
