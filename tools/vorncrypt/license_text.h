// A license's fields as people and programs read them: the words of
// verify's line, JSON members, and the option values that give them.
#ifndef VORNCRYPT_TOOL_LICENSE_TEXT_H
#define VORNCRYPT_TOOL_LICENSE_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "vorncrypt_license.h"

// "product=7 edition=1 features=0,3 expires=2027-12-31 days_left=371
// seats=1 serial=12"; features=none, and expires=never without days left.
std::string LicenseTextFields(const VornCryptLicense& license, int64_t today);

// "product":7,"edition":1,"features":[0,3],"expires":"2027-12-31",
// ("days_left":371,) "seats":1,"serial":12; expires null for never.
std::string LicenseJsonMembers(const VornCryptLicense& license, const int64_t* today);

// Plain decimal digits, no sign, at most max.
bool ParseDecimal(std::string_view text, uint32_t max, uint32_t& value);

// Each empty when taken, else the reason.
// "none" or bit numbers 0 .. 15 joined by commas.
std::string ParseFeatures(std::string_view text, uint16_t& features);
// YYYY-MM-DD from 1970-01-02 to 2149-06-06, or never; the reason names
// the day.
std::string ParseExpiry(std::string_view text, uint16_t& expiry);

#endif
