// The library's layer against the reference at the edges: scalars around 0,
// n and 2^256 in every place, records that are no number, keys and
// messages that are no usable point (every point over GF(2^15) among
// them), outputs that are inputs, and a zero r.
#include "differential/differential.h"
#include "differential/chosen_inputs.h"
#include "reference/bignum.h"
#include "reference/curve_points.h"
#include "reference/records.h"

namespace vorncrypt::differential {
namespace {

using reference::BaseOrder;

class EdgeCases : public Differential {
protected:
    void SetUp() override {
        std::mt19937_64 random(201);
        d_ = RandomScalar(random);
        k_ = RandomScalar(random);
        e_ = RandomScalar(random);
        m_ = RandomNumBits(random, 200);
        q_ = ReferenceKey(d_);
        message_ = ReferenceKey(e_);
        pair_ = ReferencePair(d_, k_, m_);
    }

    // The special scalars, the invalid numbers and a genuine one.
    std::vector<Named> Scalars() const {
        std::vector<Named> scalars = SpecialScalars();
        for (const Named& invalid : InvalidNumbers()) scalars.push_back(invalid);
        scalars.push_back({"random", k_});
        return scalars;
    }

    BigNumber d_, k_, e_, m_, q_, message_;
    NumberPair pair_;
};

TEST_F(EdgeCases, ScalarsAsPrivateKeysAndOneTimeNumbers) {
    for (const Named& a : Scalars()) {
        SCOPED_TRACE(a.name);
        ExpectSameKey(a.number);
        ExpectSameTransport(q_, a.number);
        ExpectSameReceipt(a.number, message_);
        for (const Named& b : Scalars()) {
            SCOPED_TRACE(b.name);
            ExpectSameSignature(a.number, b.number, m_);
            ExpectSameSignature(d_, a.number, b.number);
            ExpectSameSignature(a.number, k_, b.number);
        }
    }
}

TEST_F(EdgeCases, ScalarsInPairs) {
    const std::vector<Named> scalars = Scalars();
    for (const Named& r : scalars) {
        SCOPED_TRACE(r.name);
        for (const Named& s : scalars) {
            SCOPED_TRACE(s.name);
            const NumberPair pair = PairOf(r.number, s.number);
            const BigNumber w = ReferenceValue(q_, pair);
            ExpectSameCheck(q_, w, pair);
            ExpectSameCheck(q_, Plus(w, Small(1)), pair);
            // The key's zero top words are dropped too.
            if (&r == &s) ExpectSameCheck(Padded(q_, 18), w, pair);
        }
    }
    for (const Named& m : Scalars()) {
        SCOPED_TRACE(m.name);
        ExpectSameCheck(q_, m.number, ReferencePair(d_, k_, m.number));
        ExpectSameCheck(q_, m.number, pair_);
    }
}

TEST_F(EdgeCases, KeysAndMessagesThatAreNoUsablePoint) {
    std::vector<Named> keys = UnusableKeys();
    for (const Named& scalar : Scalars()) keys.push_back(scalar);
    for (const Named& key : keys) {
        SCOPED_TRACE(key.name);
        ExpectSameCheck(key.number, m_, pair_);
        ExpectSameCheck(key.number, Small(1), PairOf(Small(1), Small(1)));
        ExpectSameTransport(key.number, e_);
        ExpectSameReceipt(d_, key.number);
        ExpectSameReceipt(Small(1), key.number);
    }
}

// The whole curve over GF(2^15): O, (0, sqrt b) and every point of an order
// dividing the cofactor, each in one of the three ways a point comes in.
TEST_F(EdgeCases, EveryPointOverTheSubfield) {
    int way = 0;
    for (const reference::CurvePoint& p : reference::SubfieldPoints()) {
        const BigNumber packed = reference::Packed(p);
        SCOPED_TRACE(packed);
        switch (way++ % 3) {
            case 0:
                ExpectSameCheck(packed, m_, pair_);
                break;
            case 1:
                ExpectSameTransport(packed, e_);
                break;
            default:
                ExpectSameReceipt(d_, packed);
        }
    }
}

TEST_F(EdgeCases, BaseMultiplesPlusPointsOfSmallOrder) {
    for (uint32_t order : {2u, 3u, 4u, 8u, 11u, 31u, 32u, 93u, 341u, 1023u, 32736u}) {
        SCOPED_TRACE(order);
        const reference::CurvePoint t = SubfieldPointOfOrder(order);
        for (const BigNumber& k : {Small(1), d_}) {
            const BigNumber packed = PackedBaseMultiplePlus(k, t);
            ExpectSameCheck(packed, m_, pair_);
            ExpectSameTransport(packed, e_);
            ExpectSameReceipt(d_, packed);
        }
    }
}

// Should r come out zero, the second member keeps what it held, whatever
// that is; a degenerate key or one-time number still clears both.
TEST_F(EdgeCases, AZeroRLeavesTheSecondMember) {
    const BigNumber x = XModOrder(reference::BaseMultiple(k_));
    const BigNumber zero_r = Minus(BaseOrder, x);
    Records holding = Unwritten();
    holding.pair.second = Num({0xBEEF, 0xCAFE});
    for (const BigNumber& m : {zero_r, Plus(zero_r, BaseOrder), Padded(zero_r, 18)}) {
        SCOPED_TRACE(m);
        ExpectSameSignature(d_, k_, m);
        ExpectSameSignature(d_, k_, m, holding);
        ExpectSameSignature(d_, Plus(k_, BaseOrder), m, holding);
        ExpectSameSignature(Small(0), k_, m, holding);
    }
    for (const BigNumber& k : {Small(0), BaseOrder}) ExpectSameSignature(d_, k, Small(0), holding);
}

// The library reads every input into a copy first, as the reference does,
// so an output may be any input's record.
TEST_F(EdgeCases, OutputsThatAreInputs) {
    using Op = const PublicKeyOperations&;
    ExpectSame([&](Op op, Records& out) {
        out.number[0] = d_;
        op.make_public_key(out.number[0], out.number[0]);
    });
    ExpectSame([&](Op op, Records& out) {
        out.number[0] = q_;
        out.number[1] = e_;
        op.encode_secret(out.number[0], out.number[0], out.number[1]);
    });
    ExpectSame([&](Op op, Records& out) {
        out.number[1] = q_;
        op.encode_secret(out.number[1], out.number[0], out.number[1]);
    });
    ExpectSame([&](Op op, Records& out) {
        out.number[0] = d_;
        op.decode_secret(out.number[0], message_, out.number[0]);
    });
    ExpectSame([&](Op op, Records& out) {
        out.number[0] = message_;
        op.decode_secret(d_, out.number[0], out.number[0]);
    });

    const BigNumber zero_r = Minus(BaseOrder, XModOrder(reference::BaseMultiple(k_)));
    for (const BigNumber& m : {m_, zero_r}) {
        SCOPED_TRACE(m);
        for (BigNumber NumberPair::*member : {&NumberPair::first, &NumberPair::second}) {
            ExpectSame([&](Op op, Records& out) {
                out.pair.*member = d_;
                op.sign(out.pair.*member, k_, m, out.pair);
            });
            ExpectSame([&](Op op, Records& out) {
                out.pair.*member = k_;
                op.sign(d_, out.pair.*member, m, out.pair);
            });
            ExpectSame([&](Op op, Records& out) {
                out.pair.*member = m;
                op.sign(d_, k_, out.pair.*member, out.pair);
            });
            ExpectSame([&](Op op, Records& out) {
                out.pair = pair_;
                op.recover(q_, out.pair.*member, out.pair);
            });
        }
    }
    ExpectSame([&](Op op, Records& out) {
        out.number[0] = q_;
        op.recover(out.number[0], out.number[0], pair_);
    });
}

}  // namespace
}  // namespace vorncrypt::differential
