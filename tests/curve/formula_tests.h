// The point formulas of Curve<F> (curve/engine_impl.h) against the
// reference's affine group law, exhaustively on the curve over GF(2^15),
// whose points lie in GF(2^255) too, and on random points of the whole
// curve. Projective inputs carry a random Z. A unit that includes this
// instantiates PointFormulas for its field arithmetic with a description
//     struct { using F = ...; static const char* Missing(); };
// where Missing() names what the processor lacks to run F, or is nullptr.
//
// (0, sqrt b), of order 2, has no lambda: doublings and sums that give it
// (2P for the two points P of order 4) are left out, as they cannot occur
// in the subgroup of odd order n where the engine works.
#ifndef VORNCRYPT_TESTS_CURVE_FORMULA_TESTS_H
#define VORNCRYPT_TESTS_CURVE_FORMULA_TESTS_H

#include <gtest/gtest.h>

#include <vector>

#include "curve/engine_impl.h"
#include "forms.h"
#include "points_and_scalars.h"
#include "reference/curve.h"
#include "support/curve_points.h"
#include "support/field_tables.h"

namespace vorncrypt {
namespace {

struct SmallPoint {
    reference::CurvePoint point;
    AffinePoint affine;
};

bool HasNoLambda(const reference::CurvePoint& p) {
    return reference::FieldIsZero(p.x) && !reference::PointIsInfinity(p);
}

template <class Arithmetic>
class PointFormulas : public WithFieldTables {
protected:
    using F = typename Arithmetic::F;
    using C = Curve<F>;
    using Projective = typename C::Projective;

    static void SetUpTestSuite() {
        WithFieldTables::SetUpTestSuite();
        small_ = new std::vector<SmallPoint>;
        for (const reference::CurvePoint& p : SmallPointsWithX()) {
            small_->push_back({p, FromReferencePoint(p)});
        }
    }
    static void TearDownTestSuite() { delete small_; }

    void SetUp() override {
        if (const char* missing = Arithmetic::Missing()) GTEST_SKIP() << missing;
    }

    static const std::vector<SmallPoint>& Small() { return *small_; }
    static typename C::Affine Affine(const AffinePoint& p) { return C::Load(p); }

    // p as (x Z, lambda Z, Z) for a random Z other than 0.
    Projective Scaled(const AffinePoint& p) {
        FieldElement z;
        do z = EitherForm(random_, RandomElement(random_));
        while (FieldMaskIfZero(z));
        const typename F::Element zz = F::Load(z);
        return Projective{F::Multiply(F::Load(p.x), zz), F::Multiply(F::Load(p.lambda), zz), zz};
    }

    static FieldElement Stored(const typename F::Element& a) {
        FieldElement r;
        F::Store(r, a);
        return r;
    }

    // r stands for the point: Z = 0 for O, else X = x Z and L = lambda Z.
    static ::testing::AssertionResult Represents(const Projective& r,
                                                 const reference::CurvePoint& expected) {
        const FieldElement z = Stored(r.Z);
        if (reference::PointIsInfinity(expected)) {
            if (FieldMaskIfZero(z)) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "Z is not 0 for O";
        }
        if (FieldMaskIfZero(z)) return ::testing::AssertionFailure() << "O for " << expected;
        const AffinePoint e = FromReferencePoint(expected);
        const FieldElement x = Stored(F::Multiply(F::Load(e.x), r.Z));
        const FieldElement lambda = Stored(F::Multiply(F::Load(e.lambda), r.Z));
        ::testing::AssertionResult same_x = SameElement(Stored(r.X), x);
        if (!same_x) return same_x << " for X of " << expected;
        ::testing::AssertionResult same_lambda = SameElement(Stored(r.L), lambda);
        if (!same_lambda) return same_lambda << " for L of " << expected;
        return ::testing::AssertionSuccess();
    }

    // P + Q by every addition whose conditions hold.
    void CheckSum(const reference::CurvePoint& p, const AffinePoint& p_affine,
                  const reference::CurvePoint& q, const AffinePoint& q_affine) {
        const reference::CurvePoint sum = reference::Sum(p, q);
        if (HasNoLambda(sum)) return;
        const Projective scaled = Scaled(p_affine);
        if (!(p == q)) {  // the unchecked addition leaves P = Q out
            ASSERT_TRUE(Represents(C::AddMixed(scaled, Affine(q_affine)), sum)) << p << " + " << q;
        }
        ASSERT_TRUE(Represents(C::AddMixedChecked(scaled, Affine(q_affine)), sum))
            << p << " + " << q;
        ASSERT_TRUE(Represents(C::AddChecked(scaled, Scaled(q_affine)), sum)) << p << " + " << q;
    }

    static std::vector<SmallPoint>* small_;
    std::mt19937_64 random_{0x5eed};
};

template <class Arithmetic>
std::vector<SmallPoint>* PointFormulas<Arithmetic>::small_ = nullptr;

TYPED_TEST_SUITE_P(PointFormulas);

TYPED_TEST_P(PointFormulas, DoubleEveryPointOverTheSubfield) {
    using C = typename TestFixture::C;
    for (const SmallPoint& p : this->Small()) {
        const reference::CurvePoint twice = reference::Doubled(p.point);
        if (HasNoLambda(twice)) continue;
        ASSERT_TRUE(this->Represents(C::Double(this->Scaled(p.affine)), twice)) << "2 " << p.point;
        ASSERT_TRUE(this->Represents(C::Double(C::Lift(this->Affine(p.affine))), twice))
            << "2 " << p.point;
    }
    EXPECT_TRUE(this->Represents(C::Double(C::Infinity()), reference::Infinity()));
}

TYPED_TEST_P(PointFormulas, AddEveryPointOverTheSubfieldToAFixedPartner) {
    const SmallPoint& partner = this->Small()[12345];
    for (const SmallPoint& p : this->Small()) {
        this->CheckSum(p.point, p.affine, partner.point, partner.affine);
        if (this->HasFatalFailure()) return;
    }
}

TYPED_TEST_P(PointFormulas, AddEveryPointOverTheSubfieldToRandomPartners) {
    const auto& small = this->Small();
    for (const SmallPoint& p : small) {
        const SmallPoint& partner = small[this->random_() % small.size()];
        this->CheckSum(p.point, p.affine, partner.point, partner.affine);
        if (this->HasFatalFailure()) return;
    }
}

// P + P, P + (-P) and O + P, where the checked additions must step in.
TYPED_TEST_P(PointFormulas, CheckedAdditionsTakeEveryExceptionalCase) {
    using C = typename TestFixture::C;
    const reference::CurvePoint o = reference::Infinity();
    for (const SmallPoint& p : this->Small()) {
        const reference::CurvePoint negative = reference::Negative(p.point);
        const AffinePoint negative_affine = FromReferencePoint(negative);
        const auto q = this->Affine(p.affine);
        const auto minus_q = this->Affine(negative_affine);
        const reference::CurvePoint twice = reference::Doubled(p.point);
        if (!HasNoLambda(twice)) {
            ASSERT_TRUE(this->Represents(C::AddMixedChecked(this->Scaled(p.affine), q), twice))
                << p.point << " + itself";
            ASSERT_TRUE(this->Represents(
                C::AddChecked(this->Scaled(p.affine), this->Scaled(p.affine)), twice))
                << p.point << " + itself";
        }
        ASSERT_TRUE(this->Represents(C::AddMixed(this->Scaled(p.affine), minus_q), o)) << p.point;
        ASSERT_TRUE(this->Represents(C::AddMixedChecked(this->Scaled(p.affine), minus_q), o))
            << p.point;
        ASSERT_TRUE(this->Represents(
            C::AddChecked(this->Scaled(p.affine), this->Scaled(negative_affine)), o))
            << p.point;
        ASSERT_TRUE(this->Represents(C::AddMixedChecked(C::Infinity(), q), p.point)) << p.point;
        ASSERT_TRUE(this->Represents(C::AddChecked(C::Infinity(), this->Scaled(p.affine)), p.point))
            << p.point;
        ASSERT_TRUE(this->Represents(C::AddChecked(this->Scaled(p.affine), C::Infinity()), p.point))
            << p.point;
    }
    EXPECT_TRUE(this->Represents(C::AddChecked(C::Infinity(), C::Infinity()), o));
}

// Points of the whole curve, most outside the subfield: each doubled and
// added to the next.
TYPED_TEST_P(PointFormulas, DoubleAndAddOnTheWholeCurve) {
    using C = typename TestFixture::C;
    std::vector<reference::CurvePoint> points;
    while (points.size() < 300) {
        const reference::CurvePoint p = points.size() % 3 == 0 ? RandomSubgroupPoint(this->random_)
                                                               : RandomCurvePoint(this->random_);
        if (!reference::PointIsInfinity(p)) points.push_back(p);
    }
    for (size_t i = 0; i < points.size(); ++i) {
        const reference::CurvePoint& p = points[i];
        const reference::CurvePoint& q = points[(i + 1) % points.size()];
        const AffinePoint p_affine = FromReferencePoint(p);
        ASSERT_TRUE(this->Represents(C::Double(this->Scaled(p_affine)), reference::Doubled(p)))
            << p;
        this->CheckSum(p, p_affine, q, FromReferencePoint(q));
        if (this->HasFatalFailure()) return;
    }
}

REGISTER_TYPED_TEST_SUITE_P(PointFormulas, DoubleEveryPointOverTheSubfield,
                            AddEveryPointOverTheSubfieldToAFixedPartner,
                            AddEveryPointOverTheSubfieldToRandomPartners,
                            CheckedAdditionsTakeEveryExceptionalCase, DoubleAndAddOnTheWholeCurve);

}  // namespace
}  // namespace vorncrypt

#endif
