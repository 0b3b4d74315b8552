// The curve over the subfield GF(2^15) lies inside the big curve and has
// only 32736 points: the group law, packing and scalar multiplication are
// checked on every one of them.
#include <gtest/gtest.h>

#include "reference/bignum.h"
#include "reference/curve.h"
#include "reference/curve_points.h"
#include "reference/field_tables.h"
#include "reference/records.h"

namespace vorncrypt::reference {
namespace {

constexpr uint16_t kSubfieldGroupOrder = 32736;

// Computes the list of points once for the whole suite and shares it read-only between the tests.
// The two static functions hide those of the base class, so each must call its base counterpart
// itself: set-up before the points are computed, tear-down after they are freed.
class SmallCurve : public WithFieldTables {
protected:
    static void SetUpTestSuite() {
        WithFieldTables::SetUpTestSuite();
        points_ = new std::vector<CurvePoint>(SubfieldPoints());
    }
    static void TearDownTestSuite() {
        delete points_;
        WithFieldTables::TearDownTestSuite();
    }
    static const std::vector<CurvePoint>& Points() { return *points_; }

private:
    static std::vector<CurvePoint>* points_;
};

std::vector<CurvePoint>* SmallCurve::points_ = nullptr;

TEST_F(SmallCurve, HasTheCountedNumberOfPointsAllOnTheCurve) {
    EXPECT_EQ(Points().size(), kSubfieldGroupOrder);
    for (const CurvePoint& p : Points()) {
        ASSERT_TRUE(OnCurve(p)) << p;
        // A count of at most 1 leaves only the constant coefficient, which is what places a
        // coordinate in the subfield.
        ASSERT_LE(FieldCount(p.x), 1);
        ASSERT_LE(FieldCount(p.y), 1);
    }
}

TEST_F(SmallCurve, EveryPointPacksAndUnpacks) {
    for (const CurvePoint& p : Points()) {
        const BigNumber packed = Packed(p);
        ASSERT_EQ(Unpacked(packed), p) << packed;
    }
}

// As p runs through the whole list it also meets the partner itself, so the mixed sum covers
// doubling as well as the general case.
TEST_F(SmallCurve, GroupLawOnEveryPoint) {
    const CurvePoint partner = Points()[12345];
    const BigNumber h = NumFromU64(kSubfieldGroupOrder);
    for (const CurvePoint& p : Points()) {
        ASSERT_TRUE(PointIsInfinity(Sum(p, Negative(p)))) << p;
        ASSERT_EQ(Sum(p, Infinity()), p);
        ASSERT_EQ(Sum(Infinity(), p), p);
        // Equal points have no chord, since the slope would divide by x + x = 0, so the sum has to
        // agree with the doubling.
        ASSERT_EQ(Sum(p, p), Doubled(p));
        ASSERT_TRUE(OnCurve(Doubled(p)));
        const CurvePoint with_partner = Sum(p, partner);
        ASSERT_TRUE(OnCurve(with_partner));
        ASSERT_EQ(with_partner, Sum(partner, p));
        // PointSubtract changes its first operand, so it works on a copy.
        CurvePoint back = with_partner;
        PointSubtract(back, partner);
        ASSERT_EQ(back, p);
        // The order of a group takes each of its elements to O, whatever the order of p itself.
        ASSERT_TRUE(PointIsInfinity(Multiple(p, h))) << p;
    }
}

// All triples would be some 3.5 * 10^13, so 20000 are drawn; the fixed seed draws the same ones in
// each run.
TEST_F(SmallCurve, AdditionIsAssociative) {
    std::mt19937_64 random(13);
    const auto& points = Points();
    for (int i = 0; i < 20000; ++i) {
        const CurvePoint& a = points[random() % points.size()];
        const CurvePoint& b = points[random() % points.size()];
        const CurvePoint& c = points[random() % points.size()];
        ASSERT_EQ(Sum(Sum(a, b), c), Sum(a, Sum(b, c)));
    }
}

TEST_F(SmallCurve, MultiplicationMatchesRepeatedAddition) {
    std::mt19937_64 random(14);
    for (int i = 0; i < 20; ++i) {
        const CurvePoint p = Points()[random() % Points().size()];
        CurvePoint sum = Infinity();
        // On entry to each round sum is k p, starting from O at k = 0, so the comparison must come
        // before the addition.
        for (uint64_t k = 0; k < 400; ++k) {
            ASSERT_EQ(Multiple(p, NumFromU64(k)), sum) << k << " * " << p;
            PointAdd(sum, p);
        }
    }
}

// The point is its own negative, so adding it to itself gives O and odd multiples lead back to it:
// 3 P = 2 P + P = O + P = P.
TEST_F(SmallCurve, ThePointWithXZeroHasOrderTwo) {
    const CurvePoint half = Unpacked(Num({1}));
    ASSERT_TRUE(FieldIsZero(half.x));
    ASSERT_FALSE(FieldIsZero(half.y));
    ASSERT_TRUE(OnCurve(half));
    EXPECT_TRUE(PointIsInfinity(Doubled(half)));
    EXPECT_TRUE(PointIsInfinity(Sum(half, half)));
    EXPECT_TRUE(PointIsInfinity(Multiple(half, Num({2}))));
    EXPECT_EQ(Multiple(half, Num({3})), half);
    EXPECT_TRUE(PointIsInfinity(Doubled(Infinity())));
}

}  // namespace
}  // namespace vorncrypt::reference
