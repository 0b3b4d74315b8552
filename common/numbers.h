// Numbers as the host program reads and writes them: plain big-endian hex
// for keys and values, the library's pair text for signatures.
#ifndef VORNCRYPT_COMMON_NUMBERS_H
#define VORNCRYPT_COMMON_NUMBERS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vorncrypt.h"

// n, the order of the base point: keys and one-time numbers lie in 1 .. n-1.
BigNumber BasePointOrder();

// Room for the hex of any number below 2^256 and a terminator.
constexpr size_t kHexTextSize = 65;

// False unless text is hex digits and nothing else, at least one, for a
// number below 2^256; leading zeros are allowed.
bool ParseHex(std::string_view text, BigNumber& number);
// Into a fixed buffer, for secrets: no copy of the digits is left on the
// heap. The number is normalised and below 2^256. Gives the digits' count.
size_t FormatHexInto(const BigNumber& number, char (&text)[kHexTextSize]);
std::string FormatHex(const BigNumber& number);
BigNumber FromUint32(uint32_t value);

// -1, 0 or 1; both normalised.
int Compare(const BigNumber& a, const BigNumber& b);
bool IsZero(const BigNumber& number);

// The text AssembleKeys reads back: s, then r, each a two-digit word count
// and four digits a word, least significant word first. Both are written
// with all 16 words, so that every key has the same 132 digits.
std::string FormatPairText(const NumberPair& pair);

// text in groups of size characters joined by '-', for reading out and
// typing; the last group may be shorter.
std::string Grouped(std::string_view text, size_t size);

// The number as a C initialiser of a BigNumber, {{count, 0x..., ...}}.
std::string FormatCInitialiser(const BigNumber& number);

#endif
