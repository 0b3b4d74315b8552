/*
 * Converts BigNumber records to and from text: plain hex, the pair text and a C initialiser.
 * ParseHex and FromUint32 set word[0] to the place of the highest nonzero word, and Compare and
 * IsZero rely on that because they look at the count first. The functions share no mutable state,
 * so they can be called in any order.
 */
#include "numbers.h"

#include <cstdio>

namespace {

constexpr size_t kMostHexDigits = kHexTextSize - 1;  // below 2^256, the library's limit

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

BigNumber BasePointOrder() {
    BigNumber n{};
    ParseHex("1004010040100401004010040100400fd6b68ce9b8d254a2f86d65c253111", n);
    return n;
}

// The digits are checked first and then read straight into number, with
// no copy of it on the stack: a private key passes through here.
bool ParseHex(std::string_view text, BigNumber& number) {
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    if (text.empty() || text.size() > kMostHexDigits) return false;
    for (const char c : text) {
        if (HexValue(c) < 0) return false;
    }
    // Reached only once the whole text has passed, so a rejected text leaves number unchanged. The
    // digits are ORed in below and need zeroed words.
    number = BigNumber{};
    for (size_t i = 0; i < text.size(); ++i) {
        const int digit = HexValue(text[text.size() - 1 - i]);
        // Digit i from the right is nibble i % 4 of word 1 + i / 4: for 12345, 2345 fills word[1]
        // and the 1, at i = 4, makes word[2] = 1.
        number.word[1 + i / 4] |= static_cast<uint16_t>(digit << (4 * (i % 4)));
    }
    int count = static_cast<int>((text.size() + 3) / 4);
    while (count > 0 && number.word[count] == 0) --count;
    number.word[0] = static_cast<uint16_t>(count);
    return true;
}

// Digit by digit, leading zeros dropped. A count above 16 would be no
// number below 2^256; only its low 16 words are written, so the buffer
// cannot overflow.
size_t FormatHexInto(const BigNumber& number, char (&text)[kHexTextSize]) {
    static const char kDigits[] = "0123456789abcdef";
    const int count = number.word[0] < 16 ? number.word[0] : 16;
    size_t at = 0;
    for (int i = count; i >= 1; --i) {
        for (int shift = 12; shift >= 0; shift -= 4) {
            const int digit = (number.word[i] >> shift) & 0xF;
            // Skips zeros only until a digit is written: words 0x0203 and 0x0001 give 10203, inner
            // zeros kept.
            if (at == 0 && digit == 0) continue;
            text[at++] = kDigits[digit];
        }
    }
    if (at == 0) text[at++] = '0';
    text[at] = '\0';
    return at;
}

std::string FormatHex(const BigNumber& number) {
    char text[kHexTextSize];
    FormatHexInto(number, text);
    return text;
}

BigNumber FromUint32(uint32_t value) {
    BigNumber n{};
    n.word[1] = static_cast<uint16_t>(value);
    n.word[2] = static_cast<uint16_t>(value >> 16);
    n.word[0] = n.word[2] != 0 ? 2 : (n.word[1] != 0 ? 1 : 0);
    return n;
}

int Compare(const BigNumber& a, const BigNumber& b) {
    // A larger count means a larger value only without zero top words.
    if (a.word[0] != b.word[0]) return a.word[0] < b.word[0] ? -1 : 1;
    for (int i = a.word[0]; i >= 1; --i) {
        if (a.word[i] != b.word[i]) return a.word[i] < b.word[i] ? -1 : 1;
    }
    return 0;
}

bool IsZero(const BigNumber& number) { return number.word[0] == 0; }

std::string FormatPairText(const NumberPair& pair) {
    constexpr int kWords = 16;
    std::string text;
    char buffer[8];
    for (const BigNumber* member : {&pair.second, &pair.first}) {
        std::snprintf(buffer, sizeof buffer, "%02x", kWords);
        text += buffer;
        for (int i = 1; i <= kWords; ++i) {
            // Words above the count are written as 0000, whatever the record holds there.
            const unsigned word = i <= member->word[0] ? member->word[i] : 0;
            std::snprintf(buffer, sizeof buffer, "%04x", word);
            text += buffer;
        }
    }
    return text;
}

std::string Grouped(std::string_view text, size_t size) {
    std::string grouped;
    for (size_t at = 0; at < text.size(); at += size) {
        // The dash precedes every group but the first, so none trails: abcde by 2 gives ab-cd-e.
        if (at != 0) grouped += '-';
        grouped += text.substr(at, size);
    }
    return grouped;
}

std::string FormatCInitialiser(const BigNumber& number) {
    std::string text = "{{" + std::to_string(number.word[0]);
    char buffer[16];
    // 18 is the last index of word; 0x10002 gives {{2, 0x0002, 0x0001}}, and C zeroes the words
    // left out.
    for (int i = 1; i <= number.word[0] && i <= 18; ++i) {
        std::snprintf(buffer, sizeof buffer, ", 0x%04x", number.word[i]);
        text += buffer;
    }
    return text + "}}";
}
