// The library's layer against the reference on random inputs: genuine keys,
// pairs and transports, arbitrary records in every argument, and points
// outside the subgroup of order n.
#include <random>

#include "differential/differential.h"
#include "differential/chosen_inputs.h"
#include "reference/bignum.h"
#include "reference/curve_points.h"
#include "reference/records.h"

namespace vorncrypt::differential {
namespace {

using reference::BaseOrder;

// Half the keys come from the library, half from the reference, so that
// neither side only ever sees its own packing.
BigNumber KeyFrom(const PublicKeyOperations& side, const BigNumber& d) {
    BigNumber q;
    side.make_public_key(q, d);
    return q;
}

TEST_F(Differential, GenuineKeysPairsAndTransports) {
    std::mt19937_64 random(101);
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const BigNumber d = RandomScalar(random);
        const BigNumber k = RandomScalar(random);
        const BigNumber e = RandomScalar(random);
        const BigNumber m = RandomNumBits(random, static_cast<int>(random() % 257));
        ExpectSameKey(d);
        const BigNumber q = KeyFrom(i % 2 ? kLibrary : kReference, d);

        ExpectSameTransport(q, e);
        ExpectSameReceipt(d, ReferenceKey(e));

        ExpectSameSignature(d, k, m);
        const NumberPair pair = ReferencePair(d, k, m);
        const BigNumber reduced = Modulo(m, BaseOrder);
        for (const BigNumber& value : {m, reduced, Plus(reduced, Small(1))}) {
            ExpectSameCheck(q, value, pair);
        }
        ExpectSameCheck(ReferenceKey(RandomScalar(random)), reduced, pair);
        NumberPair changed = pair;
        BigNumber& member = random() % 2 ? changed.first : changed.second;
        member.word[1 + random() % 15] ^= static_cast<uint16_t>(1u << (random() % 16));
        ExpectSameCheck(q, reduced, changed);
    }
}

// Every pair (r, s) signs the value it recovers when 1 <= r < n and
// s < n, so random pairs for a genuine key exercise acceptance as well as
// refusal, and DecodePublic's unreduced r.
TEST_F(Differential, RandomPairsForAGenuineKey) {
    std::mt19937_64 random(102);
    const BigNumber q = ReferenceKey(RandomScalar(random));
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const int r_bits = i % 3 == 0 ? 256 : 241;
        const NumberPair pair =
            PairOf(RandomNumBits(random, r_bits), RandomNumBits(random, i % 4 == 1 ? 256 : 241));
        const BigNumber w = ReferenceValue(q, pair);
        ExpectSameCheck(q, w, pair);
        ExpectSameCheck(q, Plus(w, Small(1)), pair);
    }
}

TEST_F(Differential, ArbitraryRecordsInEveryArgument) {
    std::mt19937_64 random(103);
    const BigNumber d = RandomScalar(random);
    const BigNumber q = ReferenceKey(d);
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        const BigNumber a = RandomRecord(random);
        const BigNumber b = RandomRecord(random);
        const BigNumber c = RandomRecord(random);
        const NumberPair pair = PairOf(RandomRecord(random), RandomRecord(random));
        ExpectSameKey(a);
        ExpectSameTransport(a, b);
        ExpectSameTransport(q, a);
        ExpectSameReceipt(a, b);
        ExpectSameReceipt(a, ReferenceKey(b));
        ExpectSameReceipt(d, a);
        Records start = Unwritten();
        start.pair = pair;
        ExpectSameSignature(a, b, c, start);
        ExpectSameCheck(a, b, pair);
        ExpectSameCheck(q, c, pair);
    }
}

// Random x that have a point: almost none of those points lies in the
// subgroup of order n, nor does k G plus a random point over GF(2^15).
TEST_F(Differential, PointsOutsideTheSubgroup) {
    std::mt19937_64 random(104);
    const BigNumber d = RandomScalar(random);
    const BigNumber k = RandomScalar(random);
    const BigNumber m = RandomNumBits(random, 64);
    const NumberPair pair = ReferencePair(d, k, m);
    const std::vector<reference::CurvePoint> subfield = reference::SubfieldPoints();
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        reference::CurvePoint p{};
        if (i % 2 == 0) {
            do reference::NumberToField(p.x, RandomNumBits(random, 255));
            while (reference::PointSolveY(p, static_cast<int>(random() % 2)) == 0);
        } else {
            p = reference::Sum(reference::BaseMultiple(RandomScalar(random)),
                               subfield[1 + random() % (subfield.size() - 1)]);
        }
        const BigNumber packed = reference::Packed(p);
        ExpectSameCheck(packed, m, pair);
        ExpectSameTransport(packed, k);
        ExpectSameReceipt(d, packed);
    }
}

}  // namespace
}  // namespace vorncrypt::differential
