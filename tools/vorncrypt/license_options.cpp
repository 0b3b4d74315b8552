#include "license_options.h"

#include <cstring>

#include "calendar.h"
#include "license_text.h"

namespace {

// Each option the same way: a bounded decimal, or the reason.
std::string TakeNumber(const std::string& name, const std::string& value, uint32_t max,
                       uint32_t& number) {
    if (ParseDecimal(value, max, number)) return {};
    return "--" + name + " takes a number from 0 to " + std::to_string(max) + ", not '" + value +
           "'";
}

}  // namespace

bool IsLicenseOption(const std::string& name) {
    static const char kNames[] =
        " license product edition features expires allow-expired seats serial serial-file "
        "revoked today ";
    return std::strstr(kNames, (" " + name + " ").c_str()) != nullptr;
}

std::string TakeLicenseOption(const std::string& name, const std::string& value,
                              LicenseOptions& options) {
    VornCryptLicense& fields = options.fields;
    uint32_t number = 0;
    std::string refused;
    if (name == "product") {
        refused = TakeNumber(name, value, UINT16_MAX, number);
        fields.product = static_cast<uint16_t>(number);
        options.product_given = refused.empty();
    } else if (name == "edition") {
        refused = TakeNumber(name, value, UINT8_MAX, number);
        fields.edition = static_cast<uint8_t>(number);
    } else if (name == "seats") {
        refused = TakeNumber(name, value, UINT16_MAX, number);
        fields.seats = static_cast<uint16_t>(number);
    } else if (name == "serial") {
        options.auto_serial = value == "auto";
        if (!options.auto_serial) refused = TakeNumber(name, value, UINT32_MAX, fields.serial);
        if (!refused.empty()) refused += ", or auto";
    } else if (name == "serial-file") {
        options.serial_path = value;
    } else if (name == "features") {
        refused = ParseFeatures(value, fields.features);
        if (!refused.empty()) refused = "--features " + value + ": " + refused;
    } else if (name == "expires") {
        refused = ParseExpiry(value, fields.expiry);
        if (!refused.empty()) refused = "--expires " + refused;
    } else if (name == "revoked") {
        options.revoked_path = value;
    } else if (name == "today") {
        refused = ReadDay(value, options.today);
        options.today_given = refused.empty();
        if (!refused.empty()) refused = "--today " + refused;
    }
    return refused;
}
