// The point formulas of Curve<F> on both field arithmetics against the
// reference's affine group law, exhaustively on the curve over GF(2^15),
// whose points lie in GF(2^255) too, and on random points of the whole
// curve. Projective inputs carry a random Z.
//
// (0, sqrt b), of order 2, has no lambda: doublings and sums that give it
// (2P for the two points P of order 4) are left out, as they cannot occur
// in the subgroup of odd order n where the engine works.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms.h"
#include "points_and_scalars.h"
#include "reference/curve.h"
#include "stored_formulas.h"
#include "reference/curve_points.h"

namespace vorncrypt {
namespace {

struct SmallPoint {
    reference::CurvePoint point;
    AffinePoint affine;
};

bool HasNoLambda(const reference::CurvePoint& p) {
    return reference::FieldIsZero(p.x) && !reference::PointIsInfinity(p);
}

// The products that make the inputs and check the results come from the
// carry-less arithmetic where the processor has it, whichever one the
// formulas under test use: the field's tests hold each arithmetic to the
// bit-serial product, the formulas take an element in either form, and
// with the portable one these products took half of the portable formulas'
// time. Not PMULL's: the tests meet it under emulation, where it is three
// times slower than the portable arithmetic.
const StoredArithmetic& Checker() {
#ifdef VORNCRYPT_HAVE_CLMUL
    static const StoredArithmetic* const arithmetic =
        kClmulArithmetic.missing() ? &kPortableArithmetic : &kClmulArithmetic;
    return *arithmetic;
#else
    return kPortableArithmetic;
#endif
}

class PointFormulas : public ::testing::TestWithParam<const StoredFormulas*> {
protected:
    static void SetUpTestSuite() {
        reference::BuildFieldTables();
        small_ = new std::vector<SmallPoint>;
        for (const reference::CurvePoint& p : SmallPointsWithX()) {
            small_->push_back({p, FromReferencePoint(p)});
        }
    }
    static void TearDownTestSuite() { delete small_; }

    void SetUp() override {
        if (const char* missing = C().field->missing()) GTEST_SKIP() << missing;
    }

    static const StoredFormulas& C() { return *GetParam(); }
    static const std::vector<SmallPoint>& Small() { return *small_; }

    // p as (x Z, lambda Z, Z) for a random Z other than 0.
    StoredProjective Scaled(const AffinePoint& p) {
        FieldElement z;
        do z = EitherForm(random_, RandomElement(random_));
        while (FieldMaskIfZero(z));
        return StoredProjective{Checker().multiply(p.x, z), Checker().multiply(p.lambda, z), z};
    }

    // r stands for the point: Z = 0 for O, else X = x Z and L = lambda Z.
    static ::testing::AssertionResult Represents(const StoredProjective& r,
                                                 const reference::CurvePoint& expected) {
        if (reference::PointIsInfinity(expected)) {
            if (FieldMaskIfZero(r.Z)) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "Z is not 0 for O";
        }
        if (FieldMaskIfZero(r.Z)) return ::testing::AssertionFailure() << "O for " << expected;
        const AffinePoint e = FromReferencePoint(expected);
        ::testing::AssertionResult x = SameElement(r.X, Checker().multiply(e.x, r.Z));
        if (!x) return x << " for X of " << expected;
        ::testing::AssertionResult lambda = SameElement(r.L, Checker().multiply(e.lambda, r.Z));
        if (!lambda) return lambda << " for L of " << expected;
        return ::testing::AssertionSuccess();
    }

    // P + Q by every addition whose conditions hold.
    void CheckSum(const reference::CurvePoint& p, const AffinePoint& p_affine,
                  const reference::CurvePoint& q, const AffinePoint& q_affine) {
        const reference::CurvePoint sum = reference::Sum(p, q);
        if (HasNoLambda(sum)) return;
        const StoredProjective scaled = Scaled(p_affine);
        if (!(p == q)) {  // the unchecked addition leaves P = Q out
            ASSERT_TRUE(Represents(C().add_mixed(scaled, q_affine), sum)) << p << " + " << q;
        }
        ASSERT_TRUE(Represents(C().add_mixed_checked(scaled, q_affine), sum)) << p << " + " << q;
        ASSERT_TRUE(Represents(C().add_checked(scaled, Scaled(q_affine)), sum)) << p << " + " << q;
    }

    static std::vector<SmallPoint>* small_;
    std::mt19937_64 random_{0x5eed};
};

std::vector<SmallPoint>* PointFormulas::small_ = nullptr;

// Zero has two forms, 0 and z^255 + z^52 + 1. Either with one word changed
// is no longer zero, whichever word and however few or many of its bits;
// the shortcut, which looks at the words one by one, must see each.
TEST_P(PointFormulas, ZeroTestsSeeEveryWord) {
    const FieldElement zero{};
    for (const FieldElement& form : {zero, OtherForm(zero)}) {
        EXPECT_EQ(C().mask_if_zero(form), 0xFFFFFFFFu);
        EXPECT_TRUE(C().is_zero(form));
    }
    const uint64_t one = 1;
    std::vector<uint64_t> changes = {one,       one << 31,    one << 32,
                                     one << 63, ~uint64_t{0}, one << 52 | 1};
    for (int i = 0; i < 20; ++i) changes.push_back(random_() | 1);
    for (const FieldElement& form : {zero, OtherForm(zero)}) {
        for (int k = 0; k < 4; ++k) {
            for (const uint64_t change : changes) {
                FieldElement a = form;
                a.w[k] ^= change;
                EXPECT_EQ(C().mask_if_zero(a), 0u) << "word " << k << " ^ " << change;
                EXPECT_FALSE(C().is_zero(a)) << "word " << k << " ^ " << change;
            }
        }
    }
}

TEST_P(PointFormulas, DoubleEveryPointOverTheSubfield) {
    for (const SmallPoint& p : Small()) {
        const reference::CurvePoint twice = reference::Doubled(p.point);
        if (HasNoLambda(twice)) continue;
        ASSERT_TRUE(Represents(C().doubled(Scaled(p.affine)), twice)) << "2 " << p.point;
        ASSERT_TRUE(Represents(C().doubled(C().lift(p.affine)), twice)) << "2 " << p.point;
    }
    EXPECT_TRUE(Represents(C().doubled(C().infinity()), reference::Infinity()));
}

TEST_P(PointFormulas, AddEveryPointOverTheSubfieldToAFixedPartner) {
    const SmallPoint& partner = Small()[12345];
    for (const SmallPoint& p : Small()) {
        CheckSum(p.point, p.affine, partner.point, partner.affine);
        if (HasFatalFailure()) return;
    }
}

TEST_P(PointFormulas, AddEveryPointOverTheSubfieldToRandomPartners) {
    for (const SmallPoint& p : Small()) {
        const SmallPoint& partner = Small()[random_() % Small().size()];
        CheckSum(p.point, p.affine, partner.point, partner.affine);
        if (HasFatalFailure()) return;
    }
}

// P + P, P + (-P) and O + P, where the checked additions must step in.
TEST_P(PointFormulas, CheckedAdditionsTakeEveryExceptionalCase) {
    const reference::CurvePoint o = reference::Infinity();
    for (const SmallPoint& p : Small()) {
        const AffinePoint negative = FromReferencePoint(reference::Negative(p.point));
        const reference::CurvePoint twice = reference::Doubled(p.point);
        if (!HasNoLambda(twice)) {
            ASSERT_TRUE(Represents(C().add_mixed_checked(Scaled(p.affine), p.affine), twice))
                << p.point << " + itself";
            ASSERT_TRUE(Represents(C().add_checked(Scaled(p.affine), Scaled(p.affine)), twice))
                << p.point << " + itself";
        }
        ASSERT_TRUE(Represents(C().add_mixed(Scaled(p.affine), negative), o)) << p.point;
        ASSERT_TRUE(Represents(C().add_mixed_checked(Scaled(p.affine), negative), o)) << p.point;
        ASSERT_TRUE(Represents(C().add_checked(Scaled(p.affine), Scaled(negative)), o)) << p.point;
        ASSERT_TRUE(Represents(C().add_mixed_checked(C().infinity(), p.affine), p.point))
            << p.point;
        ASSERT_TRUE(Represents(C().add_checked(C().infinity(), Scaled(p.affine)), p.point))
            << p.point;
        ASSERT_TRUE(Represents(C().add_checked(Scaled(p.affine), C().infinity()), p.point))
            << p.point;
    }
    EXPECT_TRUE(Represents(C().add_checked(C().infinity(), C().infinity()), o));
}

// Points of the whole curve, most outside the subfield: each doubled and
// added to the next.
TEST_P(PointFormulas, DoubleAndAddOnTheWholeCurve) {
    std::vector<reference::CurvePoint> points;
    while (points.size() < 300) {
        const reference::CurvePoint p =
            points.size() % 3 == 0 ? RandomSubgroupPoint(random_) : RandomCurvePoint(random_);
        if (!reference::PointIsInfinity(p)) points.push_back(p);
    }
    for (size_t i = 0; i < points.size(); ++i) {
        const reference::CurvePoint& p = points[i];
        const reference::CurvePoint& q = points[(i + 1) % points.size()];
        const AffinePoint p_affine = FromReferencePoint(p);
        ASSERT_TRUE(Represents(C().doubled(Scaled(p_affine)), reference::Doubled(p))) << p;
        CheckSum(p, p_affine, q, FromReferencePoint(q));
        if (HasFatalFailure()) return;
    }
}

// The portable formulas, and those on this processor's own arithmetic.
const StoredFormulas* const kFormulas[] = {
    &kPortableFormulas,
#ifdef VORNCRYPT_HAVE_CLMUL
    &kClmulFormulas,
#endif
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
    &kAvx512Formulas,
#endif
#ifdef VORNCRYPT_HAVE_PMULL
    &kPmullFormulas,
#endif
};

INSTANTIATE_TEST_SUITE_P(Curve, PointFormulas, ::testing::ValuesIn(kFormulas),
                         [](const ::testing::TestParamInfo<const StoredFormulas*>& info) {
                             return std::string(info.param->field->name);
                         });

}  // namespace
}  // namespace vorncrypt
