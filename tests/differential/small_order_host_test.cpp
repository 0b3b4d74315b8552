// Keys outside the subgroup of order n take no pairs and get no secrets.
// For a key T of small order o, r T = O whenever o divides r, so with
// r = (x(s G) + m) mod n the pair (r, s) satisfies the checking equation
// for m, made without any private key. For Q + T, T of order o, a genuine
// pair of Q with o dividing r satisfies it for Q + T too.
#include <random>

#include "differential/exports.h"
#include "differential/chosen_inputs.h"
#include "reference/bignum.h"
#include "reference/curve_points.h"
#include "reference/records.h"

namespace vorncrypt::differential {
namespace {

using reference::BaseOrder;
using reference::CurvePoint;

bool Divides(uint32_t order, const BigNumber& r) {
    return reference::NumCount(Modulo(r, Small(order))) == 0;
}

// x(s G + r P) mod n, as the checking equation takes it.
BigNumber CheckedX(const BigNumber& s, const BigNumber& r, const CurvePoint& p) {
    return XModOrder(reference::Sum(reference::BaseMultiple(s), reference::Multiple(p, r)));
}

using SmallOrderKeys = Exports;

TEST_F(SmallOrderKeys, KeysOfSmallOrderTakeNoPairMadeWithoutAPrivateKey) {
    const BigNumber m = Small(0x1234);
    for (uint32_t order : {2u, 3u, 4u, 11u, 31u}) {
        SCOPED_TRACE(order);
        const CurvePoint t = SubfieldPointOfOrder(order);
        const BigNumber key = reference::Packed(t);
        int forged = 0;
        for (uint32_t s_value = 1; forged < 2 && s_value < 64 * order; ++s_value) {
            const BigNumber s = Small(s_value);
            const BigNumber x = XModOrder(reference::BaseMultiple(s));
            const BigNumber r = Modulo(Plus(x, m), BaseOrder);
            if (!Divides(order, r)) continue;
            ++forged;
            ASSERT_EQ(CheckedX(s, r, t), x) << "r T = O";
            const NumberPair pair = PairOf(r, s);
            EXPECT_EQ(Verify(key, m, pair), 0) << s;
            EXPECT_TRUE(AllZero(Recovered(key, pair))) << s;
        }
        EXPECT_EQ(forged, 2);
    }
}

TEST_F(SmallOrderKeys, GenuinePairsDoNotCarryOverToTheKeyPlusAPointOfSmallOrder) {
    std::mt19937_64 random(311);
    const BigNumber d = RandomScalar(random);
    const BigNumber q = PublicKeyOf(d);
    const CurvePoint q_point = reference::Unpacked(q);
    const BigNumber m = Small(0xFEED);
    for (uint32_t order : {2u, 3u, 4u, 11u}) {
        SCOPED_TRACE(order);
        const CurvePoint t = SubfieldPointOfOrder(order);
        const CurvePoint shifted = reference::Sum(q_point, t);
        const BigNumber shifted_key = reference::Packed(shifted);
        int carried = 0;
        for (int attempt = 0; carried < 2 && attempt < 64 * static_cast<int>(order); ++attempt) {
            const NumberPair pair = Signed(d, RandomScalar(random), m);
            if (!Divides(order, pair.first)) continue;
            ++carried;
            ASSERT_EQ(Verify(q, m, pair), 1);
            ASSERT_EQ(CheckedX(pair.second, pair.first, shifted),
                      CheckedX(pair.second, pair.first, q_point))
                << "r T = O";
            EXPECT_EQ(Verify(shifted_key, m, pair), 0);
            EXPECT_TRUE(AllZero(Recovered(shifted_key, pair)));
        }
        EXPECT_EQ(carried, 2);
    }
}

// A shared value sent to T + Q would be x(e Q + e T); one taken from a
// message M + T would be x(d M + d T), which tells d mod the order of T.
TEST_F(SmallOrderKeys, NoSecretGoesToOrComesFromAPointOutsideTheSubgroup) {
    std::mt19937_64 random(312);
    const BigNumber d = RandomScalar(random);
    const CurvePoint q_point = reference::Unpacked(PublicKeyOf(d));
    for (uint32_t order : {2u, 3u, 4u, 11u}) {
        SCOPED_TRACE(order);
        const CurvePoint t = SubfieldPointOfOrder(order);
        for (const CurvePoint& point : {t, reference::Sum(q_point, t)}) {
            const BigNumber key = reference::Packed(point);
            BigNumber message = Stale();
            BigNumber one_time = RandomScalar(random);
            VORNCRYPT_GET(VornCrypt_EncodeSecret)(&key, &message, &one_time);
            EXPECT_TRUE(AllZero(message) && AllZero(one_time)) << key;
            BigNumber shared = Stale();
            VORNCRYPT_GET(VornCrypt_DecodeSecret)(&d, &key, &shared);
            EXPECT_TRUE(AllZero(shared)) << key;
        }
    }
}

}  // namespace
}  // namespace vorncrypt::differential
