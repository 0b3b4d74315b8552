// The public-key family through the loaded library: fixed answers that
// every build, Linux or Windows, must give bit for bit, and the rules of
// the exported interface.
#include <cstring>
#include <string>

#include "loaded_library.h"
#include "numbers.h"

namespace {

using PublicKeyHost = LoadedLibrary;

// Hex that does not parse is recorded as a non-fatal failure and n, zeroed beforehand, is returned
// anyway; an ASSERT macro could not be used here, since it needs a function returning void.
BigNumber FromHex(const char* hex) {
    BigNumber n{};
    EXPECT_TRUE(ParseHex(hex, n)) << hex;
    return n;
}

const char kPrivateKey[] = "bd5df62ea57787412a04f9df1f3fe40da4be81243748cee4419e197206eb";
const char kOneTime[] = "8e3f1a6c9b2d7e4f0a5c8b1d6e3f9a2c7b4d0e5f8a1c6b3d9e2f7a4c0b5d";
const char kSenderOneTime[] = "4a7c2e9f1b6d3a8c5e0f7b2d9a4c1e6f3b8d5a0c7e2f9b4d1a6c3e8f5b";

// Init is looked up only after the base fixture's SetUp has run. A fatal failure in SetUp keeps
// the test body from running, so tests on this fixture can count on the tables.
class WithTables : public PublicKeyHost {
protected:
    void SetUp() override {
        PublicKeyHost::SetUp();
        ASSERT_EQ(VORNCRYPT_GET(VornCrypt_Init)(), 0);
    }
};

// Recorded once; each platform's build must reproduce them exactly. The
// pair was also checked outside the library: s = (k - d r) mod n.
TEST_F(WithTables, KnownAnswers) {
    const BigNumber d = FromHex(kPrivateKey);
    BigNumber public_key;
    VORNCRYPT_GET(VornCrypt_MakePublicKey)(&public_key, &d);
    EXPECT_EQ(FormatHex(public_key),
              "25ec97f5e48e2fb1716ab13136f9ed22b3c780e864be5319192b9777587df27c");

    // The one-time number is an argument and not drawn inside the call, so the same d, k and m
    // must give the same pair, and both members can be held against recorded hex.
    const BigNumber k = FromHex(kOneTime);
    const BigNumber m = FromHex("3d2c613f");
    NumberPair pair{};
    VORNCRYPT_GET(VornCrypt_Sign)(&d, &k, &m, &pair);
    EXPECT_EQ(FormatHex(pair.first),
              "6364a1b737030cd41380a5ee8f19513585a8e8ec7d639a544c0e98426654");
    EXPECT_EQ(FormatHex(pair.second),
              "2ce19e271382bd8e6bf93bb280f269fbe1f6fa34b1183046fba7cbc803f1");
    EXPECT_EQ(VORNCRYPT_GET(VornCrypt_Verify)(&public_key, &m, &pair), 1);

    BigNumber message;
    // EncodeSecret both reads and writes its last argument: the sender's one-time number goes in,
    // the shared value comes out.
    BigNumber shared = FromHex(kSenderOneTime);
    VORNCRYPT_GET(VornCrypt_EncodeSecret)(&public_key, &message, &shared);
    EXPECT_EQ(FormatHex(message),
              "2acab10c72dc2249639febf047eea212a89bb92b7b2055e011bc4735378b093d");
    EXPECT_EQ(FormatHex(shared),
              "6333a44ee3312adcb8edf4f25535c4232793bca2544dc501ed8aa0045b020a70");
    // The receiver has only d and the message, yet must reach the value that replaced the sender's
    // number.
    BigNumber received;
    VORNCRYPT_GET(VornCrypt_DecodeSecret)(&d, &message, &received);
    EXPECT_EQ(FormatHex(received), FormatHex(shared));
}

TEST_F(WithTables, BothSigningNamesAreOneFunction) {
    // Equal addresses show that the two exported names lead to the same code, which comparing
    // results for one input could not prove.
    EXPECT_EQ(HostSymbol(handle_, "VornCrypt_Sign"), HostSymbol(handle_, "VornCrypt_EncodePublic"));
    const BigNumber d = FromHex(kPrivateKey);
    const BigNumber k = FromHex(kOneTime);
    const BigNumber m = FromHex("1234");
    NumberPair by_sign{};
    NumberPair by_encode{};
    VORNCRYPT_GET(VornCrypt_Sign)(&d, &k, &m, &by_sign);
    VORNCRYPT_GET(VornCrypt_EncodePublic)(&d, &k, &m, &by_encode);
    EXPECT_EQ(0, std::memcmp(&by_sign, &by_encode, sizeof by_sign));
}

TEST_F(WithTables, PairTextToVerification) {
    const BigNumber d = FromHex(kPrivateKey);
    BigNumber public_key;
    VORNCRYPT_GET(VornCrypt_MakePublicKey)(&public_key, &d);
    const BigNumber k = FromHex(kOneTime);
    const BigNumber m = FromHex("cafe");
    NumberPair pair{};
    VORNCRYPT_GET(VornCrypt_Sign)(&d, &k, &m, &pair);

    const std::string text = FormatPairText(pair);
    // Nothing is set here beforehand, so the byte comparison below holds only if the reader fills
    // both records whole, the words above each count included.
    NumberPair read;
    ASSERT_EQ(VORNCRYPT_GET(AssembleKeys)(&read, text.c_str()), 1);
    EXPECT_EQ(0, std::memcmp(&read, &pair, sizeof pair));
    EXPECT_EQ(VORNCRYPT_GET(VornCrypt_Verify)(&public_key, &m, &read), 1);
    BigNumber recovered;
    VORNCRYPT_GET(VornCrypt_DecodePublic)(&public_key, &recovered, &read);
    EXPECT_EQ(FormatHex(recovered), "cafe");
}

// The non-zero fill makes each effect visible: PairBegin must leave the bytes as they were, while
// PairEnd and Clear must each zero the whole pair, so it is filled again between those two.
TEST_F(PublicKeyHost, PairBracketAndClearing) {
    NumberPair pair;
    std::memset(&pair, 0x6B, sizeof pair);
    const NumberPair before = pair;
    VORNCRYPT_GET(VornCrypt_PairBegin)(&pair);
    EXPECT_EQ(0, std::memcmp(&pair, &before, sizeof pair));
    const NumberPair zero{};
    VORNCRYPT_GET(VornCrypt_PairEnd)(&pair);
    EXPECT_EQ(0, std::memcmp(&pair, &zero, sizeof pair));
    std::memset(&pair, 0x6B, sizeof pair);
    VORNCRYPT_GET(VornCrypt_Clear)(&pair);
    EXPECT_EQ(0, std::memcmp(&pair, &zero, sizeof pair));
}

// Quit comes first so that no tables are present, whatever ran earlier in the process. The outputs
// start non-zero, so zeros can only come from the calls.
TEST_F(PublicKeyHost, CallsBeforeInitWriteZeros) {
    VORNCRYPT_GET(VornCrypt_Quit)();
    const BigNumber d = FromHex(kPrivateKey);
    BigNumber out = FromHex("99");
    VORNCRYPT_GET(VornCrypt_MakePublicKey)(&out, &d);
    EXPECT_EQ(out.word[0], 0);
    NumberPair pair;
    std::memset(&pair, 0x6B, sizeof pair);
    VORNCRYPT_GET(VornCrypt_Sign)(&d, &d, &d, &pair);
    const NumberPair zero{};
    EXPECT_EQ(0, std::memcmp(&pair, &zero, sizeof pair));
    // The pair reader needs no tables.
    EXPECT_EQ(VORNCRYPT_GET(AssembleKeys)(&pair, "01000101000a"), 1);
    // The text reads as count 01 and word 0001 for the second member, then count 01 and word 000a
    // for the first.
    EXPECT_EQ(pair.first.word[1], 0x000a);
}

}  // namespace
