// Arbitrary text into the pair reader, through its export: it must stay
// inside the text and the pair, and every pair it accepts must be
// normalised and within 16 words.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vorncrypt.h"

namespace {

bool Normalised(const BigNumber& n) {
    return n.word[0] <= 16 && (n.word[0] == 0 || n.word[n.word[0]] != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);  // ends in NUL
    NumberPair pair;
    const int result = AssembleKeys(&pair, text.c_str());
    if (result != 0 && result != 1) std::abort();
    if (result == 1 && !(Normalised(pair.first) && Normalised(pair.second))) std::abort();
    return 0;
}
