// Every path that meets an unusable key or message ends with the zero
// outputs (Verify with 0), never with storage it left unwritten. The stack
// is dirtied right before each call, so such storage would not read as
// zero: it would be copied out, or compared with a value that matches it.
#include <random>

#include "differential/dirty_stack.h"
#include "differential/exports.h"
#include "differential/chosen_inputs.h"
#include "reference/records.h"

namespace vorncrypt::differential {
namespace {

// The number whose 16 words are all kStackWord: what a 256-bit value read
// from the dirty stack as limbs would be.
BigNumber StackValue() {
    BigNumber n{};
    n.word[0] = 16;
    for (int i = 1; i <= 16; ++i) n.word[i] = kStackWord;
    return n;
}

using UnusableKeysOnADirtyStack = Exports;

TEST_F(UnusableKeysOnADirtyStack, GiveTheZeroOutputs) {
    std::mt19937_64 random(321);
    const BigNumber d = RandomScalar(random);
    const BigNumber m = Small(kStackWord);
    const NumberPair pair = Signed(d, RandomScalar(random), m);
    const BigNumber e = RandomScalar(random);
    const auto verify = VORNCRYPT_GET(VornCrypt_Verify);
    const auto decode_public = VORNCRYPT_GET(VornCrypt_DecodePublic);
    const auto encode_secret = VORNCRYPT_GET(VornCrypt_EncodeSecret);
    const auto decode_secret = VORNCRYPT_GET(VornCrypt_DecodeSecret);
    for (const Named& key : UnusableKeys()) {
        SCOPED_TRACE(key.name);
        for (const BigNumber& value : {m, StackValue()}) {
            DirtyStack();
            EXPECT_EQ(verify(&key.number, &value, &pair), 0) << value;
        }

        BigNumber recovered = Stale();
        DirtyStack();
        decode_public(&key.number, &recovered, &pair);
        EXPECT_TRUE(AllZero(recovered)) << recovered;

        BigNumber message = Stale();
        BigNumber one_time = e;
        DirtyStack();
        encode_secret(&key.number, &message, &one_time);
        EXPECT_TRUE(AllZero(message)) << message;
        EXPECT_TRUE(AllZero(one_time)) << one_time;

        BigNumber shared = Stale();
        DirtyStack();
        decode_secret(&d, &key.number, &shared);
        EXPECT_TRUE(AllZero(shared)) << shared;
    }
}

}  // namespace
}  // namespace vorncrypt::differential
