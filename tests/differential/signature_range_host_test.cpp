// Pairs outside 1 <= r < n, 0 <= s < n are refused, though the checking
// equation holds for some of them: as n G = O, the pair (r, n) recovers
// m = (r - x(r Q)) mod n from the public key alone, and (r, s + n) recovers
// what (r, s) does.
#include <random>

#include "differential/exports.h"
#include "differential/chosen_inputs.h"
#include "reference/bignum.h"
#include "reference/curve_points.h"
#include "reference/records.h"

namespace vorncrypt::differential {
namespace {

using reference::BaseOrder;

// (r - v) mod n for v < n.
BigNumber MinusModOrder(const BigNumber& r, const BigNumber& v) {
    const BigNumber reduced = Modulo(r, BaseOrder);
    return reference::NumCompare(reduced, v) >= 0 ? Minus(reduced, v)
                                                  : Minus(Plus(reduced, BaseOrder), v);
}

using SignatureRanges = Exports;

TEST_F(SignatureRanges, AnSOfTheOrderIsAForgeryFromThePublicKeyAndRefused) {
    std::mt19937_64 random(301);
    const BigNumber q = PublicKeyOf(RandomScalar(random));
    const reference::CurvePoint q_point = reference::Unpacked(q);
    for (const BigNumber& r :
         {Small(1), Minus(BaseOrder, Small(1)), RandomScalar(random), RandomScalar(random)}) {
        SCOPED_TRACE(r);
        const BigNumber m = MinusModOrder(r, XModOrder(reference::Multiple(q_point, r)));
        for (const BigNumber& s : {BaseOrder, Plus(BaseOrder, BaseOrder), Padded(BaseOrder, 18)}) {
            const NumberPair forged = PairOf(r, s);
            ASSERT_EQ(Recovered(q, forged), m) << "the pair recovers m";
            EXPECT_EQ(Verify(q, m, forged), 0);
        }
    }
}

// Every s >= n stands for s mod n in the equation: the pair with s mod n
// verifies, the pair with s itself must not.
TEST_F(SignatureRanges, EverySOfTheOrderOrMoreIsRefused) {
    std::mt19937_64 random(302);
    const BigNumber d = RandomScalar(random);
    const BigNumber q = PublicKeyOf(d);
    const NumberPair genuine = Signed(d, RandomScalar(random), Small(0xC0DE));
    const BigNumber& r = genuine.first;
    const BigNumber& s = genuine.second;
    for (const BigNumber& big_s : {Plus(s, BaseOrder), Plus(Plus(s, BaseOrder), BaseOrder),
                                   Plus(BaseOrder, Small(1)), AllOnes()}) {
        SCOPED_TRACE(big_s);
        const NumberPair twin = PairOf(r, Modulo(big_s, BaseOrder));
        const BigNumber value = Recovered(q, twin);
        ASSERT_EQ(Verify(q, value, twin), 1);
        EXPECT_EQ(Verify(q, value, PairOf(r, big_s)), 0);
    }
}

// An r of 0, of n or more recovers a value too (r as given, less v), and
// r + n recovers m + n for a pair (r, s) of m; none of them verifies, for
// the value it recovers nor for m.
TEST_F(SignatureRanges, EveryROfZeroOrOfTheOrderOrMoreIsRefused) {
    std::mt19937_64 random(303);
    const BigNumber d = RandomScalar(random);
    const BigNumber q = PublicKeyOf(d);
    const BigNumber m = Small(0xC0DE);
    const NumberPair genuine = Signed(d, RandomScalar(random), m);
    ASSERT_EQ(Verify(q, m, genuine), 1);
    const BigNumber& r = genuine.first;
    const BigNumber& s = genuine.second;
    ASSERT_EQ(Recovered(q, PairOf(Plus(r, BaseOrder), s)), Plus(m, BaseOrder));
    for (const BigNumber& big_r : {Small(0), BaseOrder, Plus(r, BaseOrder), AllOnes()}) {
        SCOPED_TRACE(big_r);
        const NumberPair pair = PairOf(big_r, s);
        EXPECT_EQ(Verify(q, Recovered(q, pair), pair), 0);
        EXPECT_EQ(Verify(q, m, pair), 0);
    }
}

}  // namespace
}  // namespace vorncrypt::differential
