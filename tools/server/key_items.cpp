/*
 * Turns the JSON members of a key request into a KeyItem, signs a key for it and renders a key
 * record as JSON. TakeItemMember takes one member at a time, while CheckItem judges the item as a
 * whole, so it belongs after the last member. PrepareKeyName has to run before SignKey, which
 * signs the bytes it stores in the name. Problems come back as text, with an empty string for
 * success.
 */
#include "key_items.h"

#include "calendar.h"
#include "issuing.h"
#include "name_encoding.h"
#include "server_context.h"

namespace {

std::string NumberRange(const std::string& where, const std::string& member, uint64_t most) {
    return where + "." + member + " is a whole number from 0 to " + std::to_string(most);
}

// A whole number of at most most into field; false when value is none.
template <typename Field>
bool TakeNumber(const nlohmann::json& value, uint64_t most, Field& field) {
    // The range is checked before the cast, so 70000 for a 16-bit field is refused instead of
    // wrapping to 4464. Negative numbers and fractions fail the type test.
    if (!value.is_number_unsigned() || value.get<uint64_t>() > most) return false;
    field = static_cast<Field>(value.get<uint64_t>());
    return true;
}

std::string TakeExpiry(const nlohmann::json& value, const std::string& where, uint16_t& expiry) {
    const std::string refusal =
        where + ".expires is a day YYYY-MM-DD from 1970-01-02 to 2149-06-06, or \"never\"";
    // An expiry of 0 stands for never, so null and "never" both return with it in place.
    expiry = 0;
    if (value.is_null()) return {};
    if (!value.is_string()) return refusal;
    const std::string text = value.get<std::string>();
    if (text == "never") return {};
    int64_t day = 0;
    // Day 0, 1970-01-01, is refused because its number would read as never; the upper bound is
    // what fits the 16-bit field.
    if (!ParseDay(text, day) || day < 1 || day > UINT16_MAX) return refusal;
    expiry = static_cast<uint16_t>(day);
    return {};
}

std::string TakeFeatures(const nlohmann::json& value, const std::string& where,
                         uint16_t& features) {
    const std::string refusal = where + ".features is an array of bit numbers from 0 to 15";
    if (!value.is_array()) return refusal;
    features = 0;
    for (const nlohmann::json& bit : value) {
        unsigned number = 0;
        if (!TakeNumber(bit, 15, number)) return refusal;
        // Each number sets one bit, so [0, 3] gives 1 | 8 = 9. A repeated number changes nothing,
        // and an empty array leaves 0.
        features = static_cast<uint16_t>(features | 1u << number);
    }
    return {};
}

}  // namespace

std::string TakeItemMember(const std::string& member, const nlohmann::json& value,
                           const std::string& where, KeyItem& item) {
    VornCryptLicense& fields = item.fields;
    if (member == "license") {
        if (!value.is_boolean()) return where + ".license is true or false";
        item.license = value.get<bool>();
        return {};
    }
    if (member == "quantity") {
        // TakeNumber accepts 0, so the lower bound needs its own test.
        if (!TakeNumber(value, kMostKeysAsked, item.quantity) || item.quantity == 0) {
            return where + ".quantity is a whole number from 1 to " +
                   std::to_string(kMostKeysAsked);
        }
        return {};
    }
    if (member == "product") {
        return TakeNumber(value, UINT16_MAX, fields.product) ? ""
                                                             : NumberRange(where, member, UINT16_MAX);
    }
    if (member == "edition") {
        return TakeNumber(value, UINT8_MAX, fields.edition) ? ""
                                                            : NumberRange(where, member, UINT8_MAX);
    }
    if (member == "seats") {
        return TakeNumber(value, UINT16_MAX, fields.seats) ? ""
                                                           : NumberRange(where, member, UINT16_MAX);
    }
    if (member == "features") return TakeFeatures(value, where, fields.features);
    if (member == "expires") return TakeExpiry(value, where, fields.expiry);
    // An unknown member is refused, so a misspelled one is reported to the client and not silently
    // dropped.
    return where + " has no member \"" + member + "\"";
}

std::string CheckItem(const KeyItem& item, bool product_given, const std::string& where) {
    if (item.license && !product_given) return where + " is a license and needs a product";
    const VornCryptLicense& f = item.fields;
    // product_given comes from the caller because a product of 0 is allowed and equals the
    // default. The other fields count as given only when they differ from their defaults, which
    // for seats is 1.
    const bool fields_given =
        product_given || f.edition != 0 || f.features != 0 || f.expiry != 0 || f.seats != 1;
    if (!item.license && fields_given) {
        return where + " is a plain key (\"license\": false), which has no license fields";
    }
    return {};
}

std::string PrepareKeyName(KeyName& name, bool& unknown_encoding) {
    NameEncoding encoding;
    unknown_encoding = !encoding.Open(name.encoding);
    if (unknown_encoding) return "unknown encoding '" + name.encoding + "'";
    IssuableName issuable;
    std::string problem = PrepareName(encoding, name.name, issuable);
    // SignKey reads these bytes, not name.name, so the signature covers the name as encoded here.
    name.bytes = issuable.bytes;
    return problem;
}

std::string SignKey(const VendorKey& vendor, Transaction& transaction, const KeyItem& item,
                    const KeyName& name, int64_t now, KeyRecord& key) {
    key.license = item.license;
    key.fields = item.fields;
    key.name = name.name;
    key.encoding = name.encoding;
    key.issued = now;
    BigNumber value;
    if (item.license) {
        // The serial is written into key.fields before the value is computed from them, so the
        // signed value and the record carry the same serial.
        if (!transaction.NextSerial(key.fields.serial)) return "every serial has been issued";
        if (!VornCryptLicense_Value(&key.fields, name.bytes.c_str(), &value)) {
            return "SHA-256 failed";
        }
    } else {
        // A plain key's value comes from the name alone, and its record keeps zeroed fields,
        // dropping even the item's default seat.
        key.fields = VornCryptLicense{};
        value = NameValue(name.bytes);
    }
    NumberPair pair;
    if (!SignValue(vendor.Private(), value, pair)) return "the system's random source failed";
    key.key = KeyText(pair, 0);
    VornCrypt_PairEnd(&pair);
    return {};
}

nlohmann::ordered_json KeyJson(const KeyRecord& key, bool admin) {
    nlohmann::ordered_json json;
    json["key"] = key.key;
    if (key.license) {
        const VornCryptLicense& f = key.fields;
        json["serial"] = f.serial;
        json["product"] = f.product;
        json["edition"] = f.edition;
        nlohmann::ordered_json features = nlohmann::ordered_json::array();
        for (int bit = 0; bit < 16; ++bit) {
            // The shift binds tighter than the &, so this tests one bit at a time: features of 9
            // lists [0, 3], the form TakeFeatures reads.
            if (f.features >> bit & 1) features.push_back(bit);
        }
        json["features"] = features;
        // Never is shown as null, which TakeExpiry accepts back.
        json["expires"] = f.expiry == 0 ? nlohmann::ordered_json() : nlohmann::ordered_json(FormatDay(f.expiry));
        json["seats"] = f.seats;
    }
    // The order, name, times and revocation below are left out for callers that are not admin.
    if (!admin) return json;
    json["order"] = key.order.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(key.order);
    json["name"] = key.name;
    json["encoding"] = key.encoding;
    json["issued"] = FormatTime(key.issued);
    json["revoked"] =
        key.revoked == 0 ? nlohmann::ordered_json() : nlohmann::ordered_json(FormatTime(key.revoked));
    // The reason follows the revocation time: while revoked is 0 it is null, whatever text the
    // record holds.
    json["reason"] = key.revoked == 0 ? nlohmann::ordered_json() : nlohmann::ordered_json(key.reason);
    return json;
}
