#include "pk/boundary.h"

#include "bignum/ct.h"
#include "bignum/wipe.h"

namespace vorncrypt {
namespace {

constexpr uint32_t kCapacity = 18;
constexpr uint32_t kValueWords = 16;

// All ones when the record holds a number: its count is at most 18 and the
// words above the sixteenth that the count takes in are zero. Every word is
// read and masked, as the count of a secret is secret too; the place passes
// through the barrier, as in Uint256FromWords.
uint32_t MaskIfNumber(const BigNumber& from) {
    const uint32_t count = from.word[0];
    uint32_t above = 0;
    for (uint32_t i = kValueWords + 1; i <= kCapacity; ++i) {
        above |= from.word[i] & MaskIfBelow(Barrier(i - 1), count);
    }
    return MaskIfZero(above) & ~MaskIfBelow(kCapacity, count);
}

}  // namespace

bool ReadPublicNumber(Uint256& value, const BigNumber& from) {
    value = Uint256FromWords(from.word + 1, from.word[0]);
    return MaskIfNumber(from) != 0;
}

uint32_t ReadSecretNumber(Uint256& value, const BigNumber& from) {
    value = Uint256FromWords(from.word + 1, from.word[0]);
    return MaskIfNumber(from);
}

void WriteNumber(BigNumber& record, const Uint256& value) {
    uint16_t words[kValueWords];
    Uint256ToWords(words, value);
    record.word[0] = static_cast<uint16_t>(Uint256WordCount(value));
    for (uint32_t i = 0; i < kValueWords; ++i) record.word[i + 1] = words[i];
    for (uint32_t i = kValueWords + 1; i <= kCapacity; ++i) record.word[i] = 0;
    Wipe(words, sizeof words);
}

void ClearNumber(BigNumber& record) { WipeRecord(record); }

}  // namespace vorncrypt
