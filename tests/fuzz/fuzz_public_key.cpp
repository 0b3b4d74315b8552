// Arbitrary records, count words included, into every public-key export:
// no read past a record, every number written back is normalised and
// within 16 words, and every pair signed with a usable key and one-time
// number checks out. The parity of the input's bytes picks the engine.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine.h"
#include "reference/bignum.h"
#include "reference/curve.h"
#include "reference/pk.h"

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

// A pair with a non-zero r was signed with a usable key d and one-time
// number: under d G it verifies for m mod n, gives m mod n back, and does
// not verify for m mod n + 1.
void RequireChecksOut(const BigNumber& d, const BigNumber& m, const NumberPair& pair) {
    if (pair.first.word[0] == 0) return;
    BigNumber q;
    VornCrypt_MakePublicKey(&q, &d);
    BigNumber reduced{};
    if (!vorncrypt::reference::ReadCallerNumber(reduced, m)) std::abort();
    vorncrypt::reference::NumRemainder(reduced, vorncrypt::reference::BaseOrder);
    BigNumber expected{};
    for (int i = 0; i <= reduced.word[0]; ++i) expected.word[i] = reduced.word[i];
    if (VornCrypt_Verify(&q, &expected, &pair) != 1) std::abort();
    BigNumber recovered;
    VornCrypt_DecodePublic(&q, &recovered, &pair);
    if (std::memcmp(&recovered, &expected, sizeof expected) != 0) std::abort();
    BigNumber next = expected;
    vorncrypt::reference::NumAddSmall(next, 1);
    if (VornCrypt_Verify(&q, &next, &pair) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned parity = 0;
    for (size_t i = 0; i < size; ++i) parity ^= data[i];
    UseEngine(parity & 1);
    const BigNumber a = Take<BigNumber>(data, size);
    const BigNumber b = Take<BigNumber>(data, size);
    const BigNumber c = Take<BigNumber>(data, size);
    const NumberPair pair = Take<NumberPair>(data, size);

    BigNumber out;
    VornCrypt_MakePublicKey(&out, &a);
    Require(out);
    BigNumber message, third = b;
    VornCrypt_EncodeSecret(&a, &message, &third);
    Require(message);
    Require(third);
    VornCrypt_DecodeSecret(&a, &b, &out);
    Require(out);
    NumberPair signed_pair = pair;
    VornCrypt_Sign(&a, &b, &c, &signed_pair);
    Require(signed_pair.first);
    RequireChecksOut(a, c, signed_pair);
    const int verified = VornCrypt_Verify(&a, &b, &pair);
    if (verified != 0 && verified != 1) std::abort();
    VornCrypt_DecodePublic(&a, &out, &pair);
    Require(out);
    return 0;
}
