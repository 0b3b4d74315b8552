#include "crc/cook.h"

#include "crc/crc.h"

namespace vorncrypt {
namespace {

// Character classes of the "C" locale, spelled out so that no locale the
// host sets can change what a cooked text is.
unsigned char LowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool IsHexDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool KeepForText(unsigned char c) { return c != ' '; }

bool KeepForKey(unsigned char c) { return IsHexDigit(c); }

// Copies the kept characters of source, lowered, into at most size - 1
// places and terminates. Skipped characters use no room. A size below 1
// leaves no room even for the terminator, so nothing is written.
void CookWith(bool (*keep)(unsigned char), char* destination, const char* source, int32_t size) {
    if (size < 1) return;
    int32_t room = size - 1;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(source);
    char* out = destination;
    for (; room != 0 && *in != 0; ++in) {
        if (!keep(*in)) continue;
        *out++ = static_cast<char>(LowerAscii(*in));
        --room;
    }
    *out = 0;
}

}  // namespace

void CookText(char* destination, const char* source, int32_t size) {
    CookWith(KeepForText, destination, source, size);
}

void CookKey(char* destination, const char* source, int32_t size) {
    CookWith(KeepForKey, destination, source, size);
}

uint32_t CalcUserCRC(const char* text) {
    char cooked[kUserTextSize];
    CookText(cooked, text, kUserTextSize);
    uint32_t crc = 0xFFFFFFFFu;
    DoCRCString(cooked, &crc);
    return crc;
}

}  // namespace vorncrypt
