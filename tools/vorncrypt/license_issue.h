// Issuing license keys: for one name from the command line's fields, or
// for each request of JSON Lines, whose members override them.
#ifndef VORNCRYPT_TOOL_LICENSE_ISSUE_H
#define VORNCRYPT_TOOL_LICENSE_ISSUE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "license_options.h"
#include "name_encoding.h"
#include "serials.h"
#include "vorncrypt.h"

struct IssuedLicense {
    std::string line;     // the key, or a JSON object of the name, key and fields
    std::string problem;  // why this name or request has no license
    bool failed = false;  // a failure of the system's: the run stops
};

// Empty when a license may have expiry (0 for never) on day today, else
// why not: a day before today is refused unless options allow it.
std::string CheckExpiry(uint16_t expiry, const LicenseOptions& options, int64_t today);

class LicenseIssuer {
public:
    // serials: where --serial auto takes them. today: the day expiries are
    // held to.
    LicenseIssuer(const BigNumber& private_key, SerialSource serials, const NameEncoding& encoding,
                  const LicenseOptions& options, size_t group, int64_t today);

    // With the command line's fields; json for the object, else the key.
    IssuedLicense IssueName(std::string_view name, bool json);
    // A JSON object with "name" and any of "product", "edition",
    // "features" (array), "expires" ("YYYY-MM-DD", "never" or null),
    // "seats" and "serial" (a number or "auto"); always answered in JSON.
    IssuedLicense IssueRequest(std::string_view request);

private:
    IssuedLicense Issue(std::string_view name, VornCryptLicense fields, bool auto_serial,
                        bool json);

    const BigNumber& private_key_;
    const NameEncoding& encoding_;
    const LicenseOptions& options_;
    size_t group_;
    SerialSource serials_;
    int64_t today_;
};

#endif
