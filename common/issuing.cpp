/*
 * Turns a name into a signed key and prints it. PrepareName encodes the name and refuses one that
 * cooks to nothing; the bytes it leaves are in the form NameValue takes, whose checksum becomes
 * the number SignValue signs, and KeyText and IssuedLine render the pair. IsUsablePublicKey stands
 * apart and tests a public key through the library. Nothing is kept between calls, so the caller
 * carries each result to the next step.
 */
#include "issuing.h"

#include <cstdio>
#include <cstring>

#include "numbers.h"
#include "secrets.h"

// Cooked text is never longer than its source, so a buffer one larger than
// the source always has room for all of it.
std::string Cooked(void (*cook)(char*, const char*, int32_t), const std::string& text) {
    std::string buffer(text.size() + 1, '\0');
    cook(buffer.data(), text.c_str(), static_cast<int32_t>(buffer.size()));
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

std::string PrepareName(const NameEncoding& encoding, std::string_view name,
                        IssuableName& issuable) {
    std::string problem;
    if (!encoding.Encode(name, issuable.bytes, problem)) return problem;
    // Cooked here only to be measured: issuable.bytes stays uncooked. 79 cooked bytes leave
    // shortened false, 80 set it.
    const size_t cooked = Cooked(CookText, issuable.bytes).size();
    if (cooked == 0) return "the name is empty once its spaces are dropped, so it has no key";
    issuable.shortened = cooked > kCountedNameBytes;
    return {};
}

std::string ShortenedWarning() {
    return "only the first " + std::to_string(kCountedNameBytes) +
           " bytes of the cooked name count, so every name that shares them shares the key";
}

BigNumber NameValue(const std::string& bytes) { return FromUint32(CalcUserCRC(bytes.c_str())); }

bool SignValue(const BigNumber& private_key, const BigNumber& value, NumberPair& pair) {
    BigNumber one_time{};
    bool drawn = true;
    // A zero first number sends the loop round for a new one_time; a failed draw ends it at once,
    // and pair then holds no usable signature.
    do {
        drawn = DrawScalar(one_time);
        if (drawn) VornCrypt_Sign(&private_key, &one_time, &value, &pair);
    } while (drawn && IsZero(pair.first));
    // Whoever learns the one-time number of a signature can work out the private key from it, so
    // it is wiped on failure too.
    WipeNumber(one_time);
    return drawn;
}

std::string KeyText(const NumberPair& pair, size_t group) {
    const std::string text = FormatPairText(pair);
    return group == 0 ? text : Grouped(text, group);
}

std::string JsonString(std::string_view text) {
    std::string quoted = "\"";
    // Where char is signed, UTF-8 bytes from 0x80 up are negative, so the control test below
    // compares them as unsigned and lets them through.
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

std::string IssuedLine(std::string_view name, uint32_t checksum, const std::string& key,
                       bool json) {
    if (!json) return std::string(name) + '\t' + key;
    char hex[16];
    // Padded to eight digits: 0x1a2b prints as 00001a2b.
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(checksum));
    return "{\"name\":" + JsonString(name) + ",\"checksum\":\"" + hex + "\",\"key\":\"" + key +
           "\"}";
}

// Encoding a secret for the key is the library's own check of a public
// key: it gives zero outputs exactly for an unusable one.
bool IsUsablePublicKey(const BigNumber& public_key) {
    BigNumber message{};
    BigNumber one_in_shared_out = FromUint32(1);
    VornCrypt_EncodeSecret(&public_key, &message, &one_in_shared_out);
    return !IsZero(message);
}
