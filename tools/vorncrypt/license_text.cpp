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
    const std::string refusal = "features are 'none' or bit numbers 0 to 15 joined by commas";
    features = 0;
    if (text == "none") return {};
    while (true) {
        const size_t comma = text.find(',');
        uint32_t bit = 0;
        if (!ParseDecimal(text.substr(0, comma), kFeatureBits - 1, bit)) return refusal;
        features = static_cast<uint16_t>(features | 1u << bit);
        if (comma == std::string_view::npos) return {};
        text.remove_prefix(comma + 1);
    }
}

std::string ParseExpiry(std::string_view text, uint16_t& expiry) {
    expiry = 0;
    if (text == "never") return {};
    int64_t day = 0;
    if (!ParseDay(text, day) || day < 1 || day > UINT16_MAX) {
        return "an expiry is a day YYYY-MM-DD from 1970-01-02 to 2149-06-06, or never";
    }
    expiry = static_cast<uint16_t>(day);
    return {};
}
