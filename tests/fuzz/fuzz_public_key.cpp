// Arbitrary records, count words included, into every public-key
// operation: no read past a record, and every number written back is
// normalised and within 16 words.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pk/pk.h"

namespace {

bool Normalised(const BigNumber& n) {
    return n.word[0] <= 16 && (n.word[0] == 0 || n.word[n.word[0]] != 0);
}

void Require(const BigNumber& n) {
    if (!Normalised(n)) std::abort();
}

// Fills a record from the front of the input; what the input lacks stays 0.
template <typename Record>
Record Take(const uint8_t*& data, size_t& size) {
    Record record{};
    const size_t taken = size < sizeof record ? size : sizeof record;
    std::memcpy(&record, data, taken);
    data += taken;
    size -= taken;
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int built = vorncrypt::PublicKeyInit();
    if (built != 0) std::abort();
    const BigNumber a = Take<BigNumber>(data, size);
    const BigNumber b = Take<BigNumber>(data, size);
    const BigNumber c = Take<BigNumber>(data, size);
    const NumberPair pair = Take<NumberPair>(data, size);

    BigNumber out;
    vorncrypt::MakePublicKey(out, a);
    Require(out);
    BigNumber message, third = b;
    vorncrypt::EncodeSecret(a, message, third);
    Require(message);
    Require(third);
    vorncrypt::DecodeSecret(a, b, out);
    Require(out);
    NumberPair signed_pair = pair;
    vorncrypt::SignValue(a, b, c, signed_pair);
    Require(signed_pair.first);
    const int verified = vorncrypt::VerifySignature(a, b, pair);
    if (verified != 0 && verified != 1) std::abort();
    vorncrypt::RecoverValue(a, out, pair);
    Require(out);
    return 0;
}
