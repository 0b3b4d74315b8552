// The options of sign and verify that concern licenses.
#ifndef VORNCRYPT_TOOL_LICENSE_OPTIONS_H
#define VORNCRYPT_TOOL_LICENSE_OPTIONS_H

#include <cstdint>
#include <string>

#include "vorncrypt_license.h"

struct LicenseOptions {
    bool issue = false;  // --license
    bool product_given = false;
    VornCryptLicense fields{0, 0, 0,
                            0, 1, 0};  // the defaults of every license a run issues: one seat
    bool auto_serial = true;
    std::string serial_path;  // --serial-file; empty for the key file's own
    bool allow_expired = false;
    std::string revoked_path;  // empty for none
    bool today_given = false;
    int64_t today = 0;
};

// Whether name is one of the options below, with or without a value.
bool IsLicenseOption(const std::string& name);

// --product, --edition, --features, --expires, --seats, --serial,
// --serial-file, --revoked and --today. Empty when taken, else the reason.
std::string TakeLicenseOption(const std::string& name, const std::string& value,
                              LicenseOptions& options);

#endif
