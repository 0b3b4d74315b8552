// The license a key's value carries, version 1 (docs/licenses.md): the
// fields, and a digest binding them to the whole cooked name.
#ifndef VORNCRYPT_TOOL_LICENSE_H
#define VORNCRYPT_TOOL_LICENSE_H

#include <cstdint>
#include <string_view>

#include "vorncrypt.h"

constexpr uint8_t kLicenseVersion = 1;

struct License {
    uint16_t product = 0;
    uint8_t edition = 0;
    uint16_t features = 0;  // bit i is feature i
    uint16_t expiry = 0;    // the last valid day since 1970-01-01; 0 for never
    uint16_t seats = 0;
    uint32_t serial = 0;
};

// The value to sign for license and the name's cooked bytes (CookText over
// its whole length). False when the platform's SHA-256 fails.
bool LicenseValue(const License& license, std::string_view cooked_name, BigNumber& value);

enum class ValueKind {
    kPlain,           // below 2^32: a plain key's checksum
    kNeither,         // no kind of key's value
    kWrongDigest,     // the fields or the name are not the ones signed
    kUnknownVersion,  // a license for the name, of a version this checker does not know
    kLicense,
};

struct ReadValue {
    ValueKind kind = ValueKind::kNeither;
    uint8_t version = 0;
    License license;
};

// What a recovered value is for the name's cooked bytes. A failure of
// SHA-256 reads as a wrong digest: no license is accepted unchecked.
ReadValue ReadLicenseValue(const BigNumber& value, std::string_view cooked_name);

#endif
