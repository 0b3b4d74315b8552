// Numbers as the host program reads and writes them: plain big-endian hex
// for keys and values, the library's pair text for signatures.
#ifndef VORNCRYPT_TOOL_NUMBERS_H
#define VORNCRYPT_TOOL_NUMBERS_H

#include <cstdint>
#include <string>

#include "vorncrypt.h"

// n, the order of the base point: keys and one-time numbers lie in 1 .. n-1.
BigNumber BasePointOrder();

// False unless text is 1 to 64 hex digits and nothing else.
bool ParseHex(const std::string& text, BigNumber& number);
std::string FormatHex(const BigNumber& number);
BigNumber FromUint32(uint32_t value);

// -1, 0 or 1; both normalised.
int Compare(const BigNumber& a, const BigNumber& b);
bool IsZero(const BigNumber& number);

// The text AssembleKeys reads back: s, then r, each a two-digit word count
// and four digits a word, least significant word first.
std::string FormatPairText(const NumberPair& pair);

#endif
