// Keys and one-time numbers count mod n. One that is 0 mod n gives the
// all-zero pair (k = 0 would give s = -d r away with r = m, d = 0 a pair
// anyone can make) and a key of 0 mod n packs O, which is 0.
#include <random>

#include "differential/exports.h"
#include "differential/chosen_inputs.h"
#include "reference/curve.h"
#include "reference/records.h"

namespace vorncrypt::differential {
namespace {

using reference::BaseOrder;

// The largest multiple of n below 2^256 - n: above 2^255, and any number
// below n added to it stays below 2^256.
BigNumber TopMultiple() { return Minus(AllOnes(), Plus(Modulo(AllOnes(), BaseOrder), BaseOrder)); }

std::vector<Named> MultiplesOfTheOrder() {
    return {{"0", Small(0)},
            {"n", BaseOrder},
            {"2 n", Plus(BaseOrder, BaseOrder)},
            {"the top multiple", TopMultiple()},
            {"n over 18 words", Padded(BaseOrder, 18)}};
}

using DegenerateScalars = Exports;

TEST_F(DegenerateScalars, OneTimeNumbersOfZeroModNGiveTheAllZeroPair) {
    std::mt19937_64 random(331);
    const BigNumber d = RandomScalar(random);
    for (const Named& k : MultiplesOfTheOrder()) {
        SCOPED_TRACE(k.name);
        for (const BigNumber& m : {Small(0), Small(0x77), RandomScalar(random)}) {
            EXPECT_TRUE(AllZero(Signed(d, k.number, m))) << m;
        }
    }
}

TEST_F(DegenerateScalars, KeysOfZeroModNGiveTheAllZeroPairAndTheKeyZero) {
    std::mt19937_64 random(332);
    const BigNumber k = RandomScalar(random);
    for (const Named& d : MultiplesOfTheOrder()) {
        SCOPED_TRACE(d.name);
        EXPECT_TRUE(AllZero(PublicKeyOf(d.number)));
        EXPECT_TRUE(AllZero(Signed(d.number, k, Small(0x77))));
    }
}

TEST_F(DegenerateScalars, KeysAndOneTimeNumbersCountModN) {
    std::mt19937_64 random(333);
    const BigNumber d = RandomScalar(random);
    const BigNumber k = RandomScalar(random);
    const BigNumber m = Small(0x77);
    for (const BigNumber& small : {Small(5), Small(1), Minus(BaseOrder, Small(1)), k}) {
        SCOPED_TRACE(small);
        for (const BigNumber& big : {Plus(small, BaseOrder), Plus(small, TopMultiple())}) {
            EXPECT_TRUE(SameWords(Signed(d, big, m), Signed(d, small, m)));
            EXPECT_TRUE(SameWords(Signed(big, k, m), Signed(small, k, m)));
            EXPECT_TRUE(SameWords(PublicKeyOf(big), PublicKeyOf(small)));
        }
    }
    const NumberPair pair = Signed(d, Plus(Small(5), BaseOrder), m);
    EXPECT_EQ(Verify(PublicKeyOf(d), m, pair), 1);
}

}  // namespace
}  // namespace vorncrypt::differential
