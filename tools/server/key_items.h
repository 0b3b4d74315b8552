// What a key is asked for with (an item of an order, or the body of a key
// issued by hand), its signing inside a transaction, and a key on record
// as JSON.
#ifndef VORNCRYPT_SERVER_KEY_ITEMS_H
#define VORNCRYPT_SERVER_KEY_ITEMS_H

#include <nlohmann/json.hpp>
#include <string>

#include "storage.h"
#include "vendor_key.h"

// The keys one request may ask for at most.
constexpr int kMostKeysAsked = 100;

struct KeyItem {
    bool license = false;
    VornCryptLicense fields{0, 0, 0, 0, 1, 0};  // one seat unless asked
    int quantity = 1;
};

// A name as asked, and its bytes in the encoding that the checking host
// passes.
struct KeyName {
    std::string name;
    std::string encoding = "utf-8";
    std::string bytes;
};

// Empty when member is a member of an item and taken, else the reason.
// where names the item ("items[2]") in the reason.
std::string TakeItemMember(const std::string& member, const nlohmann::json& value,
                           const std::string& where, KeyItem& item);
// Empty when the item, as a whole, asks for keys; else the reason.
std::string CheckItem(const KeyItem& item, bool product_given, const std::string& where);

// Empty when the name can have a key in the encoding, else the reason;
// unknown_encoding tells which of the two it is.
std::string PrepareKeyName(KeyName& name, bool& unknown_encoding);

// Signs the key into key, its serial for a license drawn from the
// database. Empty when signed, else the reason (serials used up, the
// random source or SHA-256 failed).
std::string SignKey(const VendorKey& vendor, Transaction& transaction, const KeyItem& item,
                    const KeyName& name, int64_t now, KeyRecord& key);

// {"key": ..., "serial": ..., the license's fields}; for admin the order,
// name, encoding and times too.
nlohmann::ordered_json KeyJson(const KeyRecord& key, bool admin);

#endif
