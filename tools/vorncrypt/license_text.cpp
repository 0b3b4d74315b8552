#include "license_text.h"

#include "calendar.h"
#include "issuing.h"

namespace {

constexpr int kFeatureBits = 16;

std::string FeatureList(uint16_t features, const char* none) {
    std::string list;
    for (int bit = 0; bit < kFeatureBits; ++bit) {
        if ((features >> bit & 1) == 0) continue;
        if (!list.empty()) list += ',';
        list += std::to_string(bit);
    }
    return list.empty() ? none : list;
}

}  // namespace

std::string LicenseTextFields(const VornCryptLicense& license, int64_t today) {
    std::string text = "product=" + std::to_string(license.product) +
                       " edition=" + std::to_string(license.edition) +
                       " features=" + FeatureList(license.features, "none") + " expires=";
    if (license.expiry == 0) {
        text += "never";
    } else {
        text += FormatDay(license.expiry) + " days_left=" + std::to_string(license.expiry - today);
    }
    return text + " seats=" + std::to_string(license.seats) +
           " serial=" + std::to_string(license.serial);
}

std::string LicenseJsonMembers(const VornCryptLicense& license, const int64_t* today) {
    const bool never = license.expiry == 0;
    std::string json = "\"product\":" + std::to_string(license.product) +
                       ",\"edition\":" + std::to_string(license.edition) + ",\"features\":[" +
                       FeatureList(license.features, "") +
                       "],\"expires\":" + (never ? "null" : JsonString(FormatDay(license.expiry)));
    if (today != nullptr) {
        json += ",\"days_left\":" + (never ? "null" : std::to_string(license.expiry - *today));
    }
    return json + ",\"seats\":" + std::to_string(license.seats) +
           ",\"serial\":" + std::to_string(license.serial);
}

bool ParseDecimal(std::string_view text, uint32_t max, uint32_t& value) {
    // Ten digits are enough for UINT32_MAX, 4294967295, and cannot overflow 64 bits, so one
    // comparison with max after the loop is enough. Leading zeros count towards the ten.
    if (text.empty() || text.size() > 10) return false;
    uint64_t parsed = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        parsed = parsed * 10 + static_cast<uint64_t>(c - '0');
    }
    if (parsed > max) return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

std::string ParseFeatures(std::string_view text, uint16_t& features) {
    features = 0;
    if (text == "none") return {};
    while (true) {
        const size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        uint32_t bit = 0;
        if (!ParseDecimal(part, UINT32_MAX, bit)) {
            return "features are 'none' or bit numbers 0 to 15 joined by commas";
        }
        if (bit >= kFeatureBits) {
            return "bit " + std::string(part) + " is no feature; features are bits 0 to 15";
        }
        features = static_cast<uint16_t>(features | 1u << bit);
        if (comma == std::string_view::npos) return {};
        text.remove_prefix(comma + 1);
    }
}

std::string ParseExpiry(std::string_view text, uint16_t& expiry) {
    expiry = 0;
    if (text == "never") return {};
    int64_t day = 0;
    const std::string refused = ReadDay(text, day);
    if (!refused.empty()) return refused + " (an expiry is a day, or never)";
    if (day < 1 || day > UINT16_MAX) {
        return std::string(text) + ": an expiry is a day from 1970-01-02 to 2149-06-06, or never";
    }
    expiry = static_cast<uint16_t>(day);
    return {};
}
