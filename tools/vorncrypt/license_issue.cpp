#include "license_issue.h"

#include <type_traits>
#include <vector>

#include "calendar.h"
#include "issuing.h"
#include "json_object.h"
#include "license_text.h"
#include "vorncrypt_license.h"

namespace {

// A value as a message shows it.
std::string Shown(const JsonValue& value) {
    switch (value.kind) {
        case JsonValue::Kind::kString:
            return JsonString(value.text);
        case JsonValue::Kind::kNumber:
            return std::to_string(value.number);
        case JsonValue::Kind::kNull:
            return "null";
        case JsonValue::Kind::kNumbers:
            return "an array";
        case JsonValue::Kind::kOther:
            break;
    }
    return value.text;
}

// A request's member into its field; empty when taken, else the reason.
std::string TakeMember(const JsonMember& member, VornCryptLicense& fields, bool& auto_serial,
                       bool& has_product) {
    const JsonValue& value = member.value;
    const bool number = value.kind == JsonValue::Kind::kNumber;
    const auto bounded = [&](uint64_t max, auto& field) {
        if (!number || value.number > max) {
            return "\"" + member.name + "\" is a number from 0 to " + std::to_string(max) +
                   ", not " + Shown(value);
        }
        field = static_cast<std::remove_reference_t<decltype(field)>>(value.number);
        return std::string();
    };
    if (member.name == "product") {
        has_product = true;
        return bounded(UINT16_MAX, fields.product);
    }
    if (member.name == "edition") return bounded(UINT8_MAX, fields.edition);
    if (member.name == "seats") return bounded(UINT16_MAX, fields.seats);
    if (member.name == "serial") {
        auto_serial = value.kind == JsonValue::Kind::kString && value.text == "auto";
        if (auto_serial) return {};
        const std::string refused = bounded(UINT32_MAX, fields.serial);
        return refused.empty() ? refused : refused + " (or \"auto\")";
    }
    if (member.name == "features") {
        if (value.kind != JsonValue::Kind::kNumbers) {
            return "\"features\" is an array of bit numbers from 0 to 15, not " + Shown(value);
        }
        fields.features = 0;
        for (const uint64_t bit : value.numbers) {
            if (bit > 15) {
                return "\"features\": bit " + std::to_string(bit) +
                       " is no feature; features are bits 0 to 15";
            }
            fields.features = static_cast<uint16_t>(fields.features | 1u << bit);
        }
        return {};
    }
    if (member.name == "expires") {
        if (value.kind == JsonValue::Kind::kNull) {
            fields.expiry = 0;
            return {};
        }
        if (value.kind != JsonValue::Kind::kString) {
            return "\"expires\" is a day \"YYYY-MM-DD\", \"never\" or null, not " + Shown(value);
        }
        const std::string refused = ParseExpiry(value.text, fields.expiry);
        return refused.empty() ? refused : "\"expires\": " + refused;
    }
    return "a request has no member \"" + member.name +
           "\" (it takes name, product, edition, features, expires, seats and serial)";
}

}  // namespace

std::string CheckExpiry(uint16_t expiry, const LicenseOptions& options, int64_t today) {
    if (expiry == 0 || expiry >= today || options.allow_expired) return {};
    return FormatDay(expiry) + " is before today, " + FormatDay(today) +
           ", so the license would be expired when issued; --allow-expired issues it all the same";
}

LicenseIssuer::LicenseIssuer(const BigNumber& private_key, SerialSource serials,
                             const NameEncoding& encoding, const LicenseOptions& options,
                             size_t group, int64_t today)
    : private_key_(private_key),
      encoding_(encoding),
      options_(options),
      group_(group),
      serials_(std::move(serials)),
      today_(today) {}

IssuedLicense LicenseIssuer::IssueName(std::string_view name, bool json) {
    if (!options_.product_given) return {{}, "a license needs --product", false};
    return Issue(name, options_.fields, options_.auto_serial, json);
}

IssuedLicense LicenseIssuer::IssueRequest(std::string_view request) {
    std::vector<JsonMember> members;
    std::string problem = ParseJsonObject(request, members);
    VornCryptLicense fields = options_.fields;
    bool auto_serial = options_.auto_serial;
    bool has_product = options_.product_given;
    const std::string* name = nullptr;
    for (const JsonMember& member : members) {
        if (!problem.empty()) break;
        if (member.name == "name") {
            if (member.value.kind != JsonValue::Kind::kString) {
                problem = "\"name\" is a string, not " + Shown(member.value);
            }
            name = &member.value.text;
        } else {
            problem = TakeMember(member, fields, auto_serial, has_product);
        }
    }
    if (problem.empty() && name == nullptr) problem = "a request needs a \"name\"";
    if (problem.empty() && !has_product) problem = "a request needs a \"product\", or --product";
    if (problem.empty()) {
        const std::string early = CheckExpiry(fields.expiry, options_, today_);
        if (!early.empty()) problem = "\"expires\": " + early;
    }
    if (!problem.empty()) return {{}, problem, false};
    return Issue(*name, fields, auto_serial, true);
}

IssuedLicense LicenseIssuer::Issue(std::string_view name, VornCryptLicense fields, bool auto_serial,
                                   bool json) {
    IssuableName issuable;
    const std::string problem = PrepareName(encoding_, name, issuable);
    if (!problem.empty()) return {{}, problem, false};
    if (auto_serial) {
        const std::string failed = serials_.Take(fields.serial);
        if (!failed.empty()) return {{}, failed, true};
    }
    BigNumber value;
    if (!VornCryptLicense_Value(&fields, issuable.bytes.c_str(), &value)) {
        return {{}, "SHA-256 failed or is missing from this build", true};
    }
    NumberPair pair;
    if (!SignValue(private_key_, value, pair))
        return {{}, "the system's random source failed", true};
    const std::string key = KeyText(pair, group_);
    VornCrypt_PairEnd(&pair);
    if (!json) return {key, {}, false};
    return {"{\"name\":" + JsonString(name) + ",\"key\":\"" + key + "\"," +
                LicenseJsonMembers(fields, nullptr) + "}",
            {},
            false};
}
