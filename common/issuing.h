// Keys for names: the checksum of a name's bytes, its signature as the
// key text customers type, and the check of a typed key.
#ifndef VORNCRYPT_COMMON_ISSUING_H
#define VORNCRYPT_COMMON_ISSUING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "name_encoding.h"
#include "vorncrypt.h"

// Only this many bytes of a cooked name reach its checksum.
constexpr size_t kCountedNameBytes = 79;

// The text as the library cooks it, through CookText or CookKey.
std::string Cooked(void (*cook)(char*, const char*, int32_t), const std::string& text);

// A name checked for a key of its own: its bytes in the host's encoding,
// and whether its cooked form is longer than the bytes that count.
struct IssuableName {
    std::string bytes;
    bool shortened = false;
};

// Empty when the name can be given a key; else why not (a name that is
// not written in the encoding, or that cooks to nothing).
std::string PrepareName(const NameEncoding& encoding, std::string_view name,
                        IssuableName& issuable);
std::string ShortenedWarning();

BigNumber NameValue(const std::string& bytes);

// Signs with a fresh one-time number, drawn again in the rare case that r
// comes out zero. False when the system's random source fails.
bool SignValue(const BigNumber& private_key, const BigNumber& value, NumberPair& pair);

// The key text of a pair, in groups of group digits when group is not 0.
std::string KeyText(const NumberPair& pair, size_t group);

// text, valid UTF-8, as a JSON string, which carries it as it is; only
// quotes, backslashes and control characters are escaped.
std::string JsonString(std::string_view text);

// A key for name as one line of output: name, a tab and the key, or a
// JSON object with the name, its checksum and the key.
std::string IssuedLine(std::string_view name, uint32_t checksum, const std::string& key, bool json);

// A point of the subgroup of order n other than O: anything else makes
// every key invalid, which is a mistake of the vendor's, not the customer's.
bool IsUsablePublicKey(const BigNumber& public_key);

#endif
