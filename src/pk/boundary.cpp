#include "pk/boundary.h"

#include "bignum/ct.h"
#include "bignum/wipe.h"

namespace vorncrypt {
namespace {

constexpr int kCapacity = 18;
constexpr int kValueWords = 16;

int ValueWords(int count) { return count < kValueWords ? count : kValueWords; }

// The words above 16 that the count takes in, ORed together.
uint32_t WordsAbove16(const BigNumber& from, int count) {
    uint32_t above = 0;
    for (int i = kValueWords + 1; i <= count; ++i) above |= from.word[i];
    return above;
}

}  // namespace

bool ReadPublicNumber(Uint256& value, const BigNumber& from) {
    const int count = from.word[0];
    if (count > kCapacity || WordsAbove16(from, count) != 0) return false;
    value = Uint256FromWords(from.word + 1, ValueWords(count));
    return true;
}

bool ReadSecretNumber(Uint256& value, uint32_t& fits, const BigNumber& from) {
    const int count = from.word[0];
    if (count > kCapacity) return false;
    fits = MaskIfZero(WordsAbove16(from, count));
    value = Uint256FromWords(from.word + 1, ValueWords(count));
    return true;
}

void WriteNumber(BigNumber& record, const Uint256& value) {
    uint16_t words[kValueWords];
    Uint256ToWords(words, value);
    record.word[0] = static_cast<uint16_t>(Uint256WordCount(value));
    for (int i = 0; i < kValueWords; ++i) record.word[i + 1] = words[i];
    for (int i = kValueWords + 1; i <= kCapacity; ++i) record.word[i] = 0;
    Wipe(words, sizeof words);
}

void ClearNumber(BigNumber& record) { WipeRecord(record); }

}  // namespace vorncrypt
