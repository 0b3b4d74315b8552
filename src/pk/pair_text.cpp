// Pair text: a two-digit word count, then four hex digits a word, least
// significant word first; twice. The first number read becomes the pair's
// second member (s), the next its first (r).
#include "pk/pk.h"

namespace vorncrypt {
namespace {

constexpr int kCountDigits = 2;
constexpr int kWordDigits = 4;
constexpr int kMostWords = 16;

// The "C" locale's hex digits, spelled out so no host locale changes them.
int HexDigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void DropZeroTopWords(BigNumber& n) {
    while (n.word[0] > 0 && n.word[n.word[0]] == 0) --n.word[0];
}

}  // namespace

// A character that is not a hex digit still takes its place in the field
// but adds nothing to the value.
int ReadHexDigits(uint32_t& out, const char* text, int length) {
    uint32_t value = 0;
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0) return 0;
        const int digit = HexDigitValue(c);
        if (digit >= 0) value = 16 * value + static_cast<uint32_t>(digit);
    }
    out = value;
    return 1;
}

int ReadHexNumber(BigNumber& number, const char* text) {
    uint32_t count = 0;
    if (ReadHexDigits(count, text, kCountDigits) == 0) return 0;
    if (count > kMostWords) return 0;
    number.word[0] = static_cast<uint16_t>(count);
    for (uint32_t i = 1; i <= count; ++i) {
        uint32_t word = 0;
        if (ReadHexDigits(word, text + kCountDigits + kWordDigits * (i - 1), kWordDigits) == 0) {
            return 0;
        }
        number.word[i] = static_cast<uint16_t>(word);
    }
    return static_cast<int>(kWordDigits * count + kCountDigits);
}

// A count is taken as written, so numbers may arrive with zero top words;
// an accepted pair has them dropped, as the arithmetic wants.
int AssembleKeys(NumberPair& pair, const char* text) {
    ClearPair(pair);
    const int used = ReadHexNumber(pair.second, text);
    if (used == 0) return 0;
    if (ReadHexNumber(pair.first, text + used) == 0) return 0;
    DropZeroTopWords(pair.first);
    DropZeroTopWords(pair.second);
    return 1;
}

}  // namespace vorncrypt
