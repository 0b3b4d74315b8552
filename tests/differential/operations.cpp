/*
 * Puts the library's layer and the reference behind tables of one shape, and supplies what
 * comparing them takes: a recognisable starting state, an equality over raw words and a hex dump
 * for failures. Both sides start from equal records, so a difference afterwards comes from the
 * calls.
 */
#include "differential/operations.h"

#include <cstdio>
#include <cstring>

#include "pk/pk.h"
#include "reference/pk.h"

namespace vorncrypt::differential {
namespace {

bool SameWords(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

void AppendWords(std::string& text, const BigNumber& number) {
    // Room for a space, four hex digits and the terminating zero.
    char word[6];
    text += "[";
    for (int i = 0; i < 19; ++i) {
        std::snprintf(word, sizeof word, i == 0 ? "%04x" : " %04x", number.word[i]);
        text += word;
    }
    text += "]";
}

}  // namespace

const PublicKeyOperations kLibrary = {
    "library",
    vorncrypt::MakePublicKey,
    vorncrypt::EncodeSecret,
    vorncrypt::DecodeSecret,
    vorncrypt::SignValue,
    vorncrypt::VerifySignature,
    vorncrypt::RecoverValue,
};

const PublicKeyOperations kReference = {
    "reference",
    reference::MakePublicKey,
    reference::EncodeSecret,
    reference::DecodeSecret,
    reference::SignValue,
    reference::VerifySignature,
    reference::RecoverValue,
};

bool operator==(const Records& a, const Records& b) {
    // Raw memory is compared, so equal values with different counts, or different words past the
    // count, are unequal.
    return SameWords(a.number, b.number, sizeof a.number) &&
           SameWords(&a.pair, &b.pair, sizeof a.pair) && a.result == b.result;
}

std::string AllWords(const Records& records) {
    std::string text;
    for (const BigNumber& number : records.number) {
        AppendWords(text, number);
        text += "\n";
    }
    AppendWords(text, records.pair.first);
    text += " ";
    AppendWords(text, records.pair.second);
    text += "\nresult " + std::to_string(records.result);
    return text;
}

void PrintTo(const Records& records, std::ostream* out) { *out << "\n" << AllWords(records); }

Records Unwritten() {
    Records records;
    // The pattern runs on across all five numbers, 0x5A3C to 0x5A9A over 95 words, so no two words
    // start alike and a misplaced copy shows too.
    uint16_t pattern = 0x5A3C;
    auto fill = [&pattern](BigNumber& number) {
        for (uint16_t& word : number.word) word = pattern++;
    };
    for (BigNumber& number : records.number) fill(number);
    fill(records.pair.first);
    fill(records.pair.second);
    // Stays -7 after calls that return nothing.
    records.result = -7;
    return records;
}

}  // namespace vorncrypt::differential
