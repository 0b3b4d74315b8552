/*
 * Turns a UTF-8 name into the bytes of a chosen character set, or says which byte or character
 * stands in the way. Open picks the set, and with it whether a converter exists; Encode first
 * checks that the text is well-formed and free of U+0000, then copies or converts it. The search
 * for a character to blame relies on that first check, so the order of the passes matters.
 */
#include "name_encoding.h"

#include <cstdint>
#include <cstdio>

namespace {

bool IsUtf8Name(std::string name) {
    // Folds only ASCII letters, whatever the locale, so "UTF-8" and "Utf8" both match.
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name == "utf-8" || name == "utf8";
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character at the start of text, and
// its code point; 0 for a byte that starts none (overlong forms,
// surrogates and values past U+10FFFF are no characters).
size_t CharacterAt(std::string_view text, uint32_t& code_point) {
    // text must not be empty. For C3 A4, the lead byte leaves 3, and 3 << 6 | 0x24 gives 0xE4.
    // When the result is 0, code_point may hold a partial value and means nothing.
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    size_t length;
    uint32_t lowest;
    if (lead < 0x80) {
        code_point = lead;
        // C0 and C1 could lead only overlong forms, so two-byte characters start at C2.
        return 1;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        length = 2, lowest = 0x80, code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3, lowest = 0x800, code_point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4, lowest = 0x10000, code_point = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (!IsContinuation(byte)) return 0;
        code_point = code_point << 6 | (byte & 0x3F);
    }
    const bool surrogate = code_point >= 0xD800 && code_point < 0xE000;
    // The lead byte alone does not settle these cases: E0 80 80 decodes to 0, below 0x800, and F4
    // 90 80 80 to 0x110000.
    if (code_point < lowest || code_point > 0x10FFFF || surrogate) return 0;
    return length;
}

// U+00E4 'ä'; a control character without its glyph.
std::string Described(std::string_view character, uint32_t code_point) {
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code_point));
    if (code_point < 0x20 || code_point == 0x7F) return number;
    return std::string(number) + " '" + std::string(character) + "'";
}

}  // namespace

bool NameEncoding::Open(const std::string& name) {
    // Opened into a local first, so that an unknown name leaves the current set in use. For UTF-8
    // it stays null, which also drops an earlier converter.
    std::unique_ptr<CharacterSet> converter;
    if (!IsUtf8Name(name)) {
        converter = CharacterSet::Open(name);
        if (!converter) return false;
    }
    name_ = name;
    converter_ = std::move(converter);
    return true;
}

// The whole name is checked and converted in one go; only a refused one
// is walked character by character, to find the character to name.
bool NameEncoding::Encode(std::string_view utf8, std::string& bytes, std::string& problem) const {
    uint32_t code_point = 0;
    for (size_t at = 0; at < utf8.size();) {
        const size_t length = CharacterAt(utf8.substr(at), code_point);
        if (length == 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02x", static_cast<unsigned char>(utf8[at]));
            // Positions count bytes from 1: in "a" followed by the byte FF, the message names
            // position 2.
            problem = "the name is not UTF-8: byte " + std::string(byte) + " at position " +
                      std::to_string(at + 1) + " starts no character";
            return false;
        }
        if (code_point == 0) {
            problem = "the name holds the character U+0000, which would end it";
            return false;
        }
        at += length;
    }
    if (!converter_) {
        bytes.assign(utf8);
        return true;
    }
    // Some sets write zero bytes for ordinary characters, so the result is searched too, although
    // the input held no U+0000.
    if (converter_->Convert(utf8, bytes) && bytes.find('\0') == std::string::npos) return true;
    std::string alone;
    for (size_t at = 0; at < utf8.size();) {
        // The length cannot be 0 here, since the first pass accepted this text; otherwise the loop
        // would never advance.
        const size_t length = CharacterAt(utf8.substr(at), code_point);
        const std::string_view character = utf8.substr(at, length);
        if (!converter_->Convert(character, alone) || alone.find('\0') != std::string::npos) {
            problem = "the name's character " + Described(character, code_point) +
                      " cannot be written in " + name_;
            return false;
        }
        at += length;
    }
    // Reached when each character converts by itself but the name as a whole did not.
    problem = "the name cannot be written in " + name_;
    return false;
}
