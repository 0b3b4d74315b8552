// The library's layer against the reference at the edges: scalars around 0,
// n and 2^256 in every place, records that are no number, keys and
// messages that are no usable point (every point over GF(2^15) among
// them), outputs that are inputs, a zero r, and keys made for pairs whose
// checking meets a lane's own term when the terms go four at a time.
#include <vector>

#include "curve/engine_impl.h"
#include "curve/recode.h"
#include "curve/tables.h"
#include "differential/differential.h"
#include "differential/chosen_inputs.h"
#include "field/portable.h"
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

// Checking computes s G + r Q from the phi-adic digits of s and r, each
// in a non-adjacent form; on a field that works four lanes at once it deals
// each place's terms to the lanes in turn, four at a time, and puts right
// by itself a lane that is O or meets its term, where the formulas fail. A
// lane meets its term only for a key made for it. The sums are worked here
// as scalars of G, each a + b d for the key d yet to be chosen: phi acts on
// the subgroup as multiplication by mu, and a term is c phi^i(G) for a digit
// c of s, or c phi^i(Q) = c mu^i d G for one of r.
namespace lanes {

using reference::NumBit;
using reference::NumBitLength;
using reference::NumCompareSmall;
using reference::NumCount;
using reference::NumMulMod;

// The root of x^2 - 33 x + 2^15 mod n that is also a 17th root of unity.
const BigNumber kMu = Num({0x3f66, 0x6044, 0x28c9, 0x618d, 0x6794, 0x5b9d, 0x8ddb, 0xbe1c, 0x644c,
                           0x0d66, 0x8de8, 0xaf78, 0x6e90, 0x2bbb, 0xe371});

BigNumber Sum(const BigNumber& a, const BigNumber& b) { return Modulo(Plus(a, b), BaseOrder); }
BigNumber Negative(const BigNumber& a) { return NumCount(a) == 0 ? a : Minus(BaseOrder, a); }
BigNumber Difference(const BigNumber& a, const BigNumber& b) { return Sum(a, Negative(b)); }
BigNumber Product(const BigNumber& a, const BigNumber& b) {
    BigNumber p;
    NumMulMod(p, a, b, BaseOrder);
    return p;
}
BigNumber Power(const BigNumber& a, const BigNumber& e) {
    BigNumber p = Small(1);
    for (int i = NumBitLength(e) - 1; i >= 0; --i) {
        p = Product(p, p);
        if (NumBit(e, i)) p = Product(p, a);
    }
    return p;
}
BigNumber Inverse(const BigNumber& a) { return Power(a, Minus(BaseOrder, Small(2))); }
BigNumber Signed(int c) { return c < 0 ? Negative(Small(static_cast<uint32_t>(-c))) : Small(c); }

// a + b d mod n.
struct InKey {
    BigNumber a, b;
};
InKey Sum(const InKey& x, const InKey& y) { return InKey{Sum(x.a, y.a), Sum(x.b, y.b)}; }

using Naf = Curve<PortableField>;

// The terms each place adds, in the order the sum takes them.
std::vector<std::vector<InKey>> TermsByPlace(const BigNumber& r, const BigNumber& s) {
    int32_t r_digits[kOrbitSize], s_digits[kOrbitSize];
    PhiDigits(r_digits, Uint256FromWords(&r.word[1], r.word[0]));
    PhiDigits(s_digits, Uint256FromWords(&s.word[1], s.word[0]));
    int8_t r_naf[kOrbitSize][Naf::kNafPlaces], s_naf[kOrbitSize][Naf::kNafPlaces];
    for (int i = 0; i < kOrbitSize; ++i) {
        Naf::NonAdjacentForm(r_naf[i], r_digits[i], 2);
        Naf::NonAdjacentForm(s_naf[i], s_digits[i], kPhiBaseWidth);
    }
    std::vector<std::vector<InKey>> places(Naf::kNafPlaces);
    BigNumber mu_i = Small(1);
    for (int i = 0; i < kOrbitSize; ++i, mu_i = Product(mu_i, kMu)) {
        for (int place = 0; place < Naf::kNafPlaces; ++place) {
            if (s_naf[i][place]) {
                places[place].push_back({Product(Signed(s_naf[i][place]), mu_i), Small(0)});
            }
            if (r_naf[i][place]) {
                places[place].push_back({Small(0), Product(Signed(r_naf[i][place]), mu_i)});
            }
        }
    }
    return places;
}

// A key d that makes `lane`, in the first group of four terms that fills
// every lane after every lane holds a sum, meet its term there (or its
// negative: the lane's sum then comes out O). False when there is none.
bool KeyForMeeting(BigNumber& d, const BigNumber& r, const BigNumber& s, int lane, bool negative) {
    const std::vector<std::vector<InKey>> places = TermsByPlace(r, s);
    InKey sums[4] = {{Small(0), Small(0)}, {Small(0), Small(0)}, {Small(0), Small(0)},
                     {Small(0), Small(0)}};
    bool held[4] = {false, false, false, false};
    for (int place = Naf::kNafPlaces - 1; place >= 0; --place) {
        for (InKey& sum : sums) sum = Sum(sum, sum);
        const std::vector<InKey>& terms = places[place];
        for (size_t k = 0; k < terms.size(); k += 4) {
            if (terms.size() - k >= 4 && held[0] && held[1] && held[2] && held[3]) {
                InKey term = terms[k + lane];
                if (negative) term = InKey{Negative(term.a), Negative(term.b)};
                // a + b d = c + e d.
                const BigNumber slope = Difference(sums[lane].b, term.b);
                if (NumCount(slope) != 0) {
                    d = Product(Difference(term.a, sums[lane].a), Inverse(slope));
                    if (NumCount(d) != 0) return true;
                }
            }
            for (size_t l = 0; l < 4 && k + l < terms.size(); ++l) {
                sums[l] = Sum(sums[l], terms[k + l]);
                held[l] = true;
            }
        }
    }
    return false;
}

// Checking as the library does it, with the curve's four-lane sums on the
// portable field, which every processor runs: the same dealing of terms to
// lanes and the same repairs as on a field with wide registers, whether or
// not this processor has one.
struct PortableInLanes : PortableField {
    static constexpr bool kLanesAtOnce = true;
};
constexpr CurveEngine kFourLanes = Curve<PortableInLanes>::Engine();

// x(s G + r Q) of the four-lane sums against the reference's, for the
// packed key q.
void ExpectSameCombination(const BigNumber& q, const BigNumber& r, const BigNumber& s) {
    const CurveTables* tables = CurveTablesOrNull();
    ASSERT_NE(tables, nullptr);
    BigNumber tower_x = q;
    reference::NumShiftRight(tower_x, 1);
    AffinePoint point;
    ASSERT_EQ(kFourLanes.unpack(point, Uint256FromWords(&tower_x.word[1], tower_x.word[0]),
                                NumBit(q, 0), *tables),
              Unpacked::kPoint);
    PointOrbit orbit;
    ASSERT_TRUE(kFourLanes.orbit_in_subgroup(orbit, point));
    FieldElement x;
    kFourLanes.joint_multiply(x, Uint256FromWords(&s.word[1], s.word[0]),
                              Uint256FromWords(&r.word[1], r.word[0]), orbit, *tables);
    BigNumber expected;
    reference::FieldToNumber(
        reference::Sum(reference::BaseMultiple(s), reference::Multiple(reference::Unpacked(q), r))
            .x,
        expected);
    const Uint256 got = FieldToTower(x);
    const Uint256 want = Uint256FromWords(&expected.word[1], expected.word[0]);
    EXPECT_EQ(std::vector<uint32_t>(got.limb, got.limb + kUint256Limbs),
              std::vector<uint32_t>(want.limb, want.limb + kUint256Limbs));
}

// Both ways: through the library's layer on the engine Init chose, and on
// the four-lane sums.
void ExpectSameMeeting(const BigNumber& d, const BigNumber& r, const BigNumber& s) {
    const BigNumber q = ReferenceKey(d);
    const NumberPair pair = PairOf(r, s);
    ExpectSameCheck(q, ReferenceValue(q, pair), pair);
    ExpectSameCombination(q, r, s);
}

}  // namespace lanes

// mu is what the cases below take it for.
TEST(PhiEigenvalue, IsTheRootThatIsA17thRootOfUnity) {
    using namespace lanes;
    const BigNumber mu_squared = Product(kMu, kMu);
    EXPECT_EQ(Sum(Difference(mu_squared, Product(Small(33), kMu)), Small(1u << 15)), Small(0));
    EXPECT_EQ(Power(kMu, Small(17)), Small(1));
    EXPECT_FALSE(kMu == Small(1));
}

// r = 2^9 puts the key's own point first among the terms of place 9, where
// s has no first digit and three other terms, and lane 0's sum is this key:
// the lane meets its own term in a full group of four.
TEST_F(EdgeCases, ALaneThatMeetsItsOwnTerm) {
    lanes::ExpectSameMeeting(Num({0x15f7, 0xa97f, 0x359d, 0x75a1, 0x2cd4, 0x99e2, 0x9a0d, 0xc67f,
                                  0xb49c, 0x8724, 0x82ad, 0x807f, 0x78d2, 0xe6c7, 0x9c52}),
                             Small(0x200),
                             Num({0xb1f6, 0x2265, 0x584a, 0x91b7, 0x6adf, 0xd8f1, 0x3e30, 0xcd61,
                                  0xbbc4, 0xc386, 0xc4d1, 0x1027, 0x343c, 0x414c, 0x3c5f}));
}

// Keys made so that each lane in turn meets its term, or its negative, in a
// full group of four: for random pairs, and for r a power of two below
// 2^14, whose one term is the key's own point.
TEST_F(EdgeCases, KeysMadeForEachLaneToMeetItsTerm) {
    std::mt19937_64 random(32);
    for (int lane = 0; lane < 4; ++lane) {
        for (const bool negative : {false, true}) {
            SCOPED_TRACE(testing::Message() << "lane " << lane << (negative ? ", negative" : ""));
            int made = 0;
            for (int tries = 0; made < 3 && tries < 200; ++tries) {
                const BigNumber r = lane < 2 && made == 0
                                        ? Small(1u << (random() % 14))
                                        : RandomScalar(random);
                const BigNumber s = RandomScalar(random);
                BigNumber d;
                if (!lanes::KeyForMeeting(d, r, s, lane, negative)) continue;
                SCOPED_TRACE(testing::Message() << "r " << r << ", s " << s << ", d " << d);
                lanes::ExpectSameMeeting(d, r, s);
                ++made;
            }
            EXPECT_EQ(made, 3);
        }
    }
}

}  // namespace
}  // namespace vorncrypt::differential
