// The tests of one field arithmetic, held to the reference's tower field
// through the conversions, to the bit-serial product and to the field
// laws, with every input drawn in either form. A unit that includes this
// instantiates FieldArithmetic for its arithmetic with a description
//     struct { using F = ...; static const char* Missing(); };
// where Missing() names what the processor lacks to run F, or is nullptr.
#ifndef VORNCRYPT_TESTS_FIELD_ARITHMETIC_TESTS_H
#define VORNCRYPT_TESTS_FIELD_ARITHMETIC_TESTS_H

#include <gtest/gtest.h>

#include <vector>

#include "bit_serial.h"
#include "field/chains.h"
#include "field/element.h"
#include "forms.h"
#include "reference/field.h"
#include "support/field_tables.h"
#include "support/records.h"

namespace vorncrypt {
namespace {

// F's operations on stored elements.
template <class F>
struct Stored {
    // Brings an F::Element back to stored words without reducing it, so the bit-for-bit tests see
    // the form that F produced.
    static FieldElement Of(const typename F::Element& a) {
        FieldElement r;
        F::Store(r, a);
        return r;
    }
    // Each call loads its operands, works once and stores, so an intermediate result passes
    // through the stored form between two operations of a test.
    static FieldElement Multiply(const FieldElement& a, const FieldElement& b) {
        return Of(F::Multiply(F::Load(a), F::Load(b)));
    }
    static FieldElement Square(const FieldElement& a) { return Of(F::Square(F::Load(a))); }
    static FieldElement Add(const FieldElement& a, const FieldElement& b) {
        return Of(F::Add(F::Load(a), F::Load(b)));
    }
    // Inversion, repeated squaring and frobenius are templates over F, not members of it, so these
    // wrappers test those templates as instantiated for this arithmetic.
    static FieldElement Invert(const FieldElement& a) { return Of(FieldInvert<F>(F::Load(a))); }
    static FieldElement SquareTimes(const FieldElement& a, int n) {
        return Of(FieldSquareTimes<F>(F::Load(a), n));
    }
    static FieldElement Frobenius(const FieldElement& a) {
        return Of(FieldFrobenius<F>(F::Load(a)));
    }
};

// The slower tests divide this: 500 rounds for inversion and 200 for frobenius. The unnamed
// namespace gives each including unit its own copy of these definitions.
constexpr int kArithmeticRounds = 2000;
const FieldElement kZero{};
// The lowest word comes first, and its lowest bit is the constant term.
const FieldElement kOne{{1, 0, 0, 0}};

// Operands at the edges of the words and of the reduction, in both forms.
std::vector<FieldElement> ExtremeOperands() {
    // Used whole, this sets all 64 coefficients of a word; shifted right by one in the top word,
    // it clears bit 255 and leaves a value below the degree of the field.
    const uint64_t ones = ~uint64_t{0};
    std::vector<FieldElement> operands = {
        kZero,
        kOne,
        Monomial(52),
        Monomial(53),
        Monomial(202),
        Monomial(203),
        Monomial(254),
        Monomial(255),
        FieldElement{{ones, ones, ones, ones}},
        FieldElement{{ones, ones, ones, ones >> 1}},
        FieldElement{
            {0x5555555555555555u, 0x5555555555555555u, 0x5555555555555555u, 0x5555555555555555u}},
        FieldElement{
            {0xAAAAAAAAAAAAAAAAu, 0xAAAAAAAAAAAAAAAAu, 0xAAAAAAAAAAAAAAAAu, 0xAAAAAAAAAAAAAAAAu}},
        FieldElement{
            {0x00000000FFFFFFFFu, 0xFFFFFFFF00000000u, 0x00000000FFFFFFFFu, 0xFFFFFFFF00000000u}},
    };
    // Fills one word at a time, so that an error in combining words is not hidden by the contents
    // of the others. For k = 3 only bits 192 to 255 are set.
    for (int k = 0; k < 4; ++k) {
        FieldElement word{};
        word.w[k] = ones;
        operands.push_back(word);
    }
    // Only the 17 operands present now are converted; the loop appends to the same vector, so its
    // bound must not follow the growing size.
    const size_t count = operands.size();
    for (size_t i = 0; i < count; ++i) operands.push_back(OtherForm(operands[i]));
    return operands;
}

// The template argument is the description struct, not the arithmetic itself: F supplies the
// operations through Stored, and Missing decides whether the tests run at all.
template <class Arithmetic>
class FieldArithmetic : public WithFieldTables {
protected:
    using A = Stored<typename Arithmetic::F>;

    // Runs before each test body. A reason from Missing skips the test, so F's instructions are
    // not reached on a processor that lacks them.
    void SetUp() override {
        if (const char* missing = Arithmetic::Missing()) GTEST_SKIP() << missing;
    }

    // A reference element and the library's, in either form.
    std::pair<reference::FieldElement, FieldElement> Draw() {
        // The reference element is kept beside its conversion, so expected values can be computed
        // in the tower and failures printed in its terms.
        const reference::FieldElement e = RandomElem(random_);
        return {e, EitherForm(random_, FromReference(e))};
    }
    // For tests that need no reference element: those checked by BitSerialProduct, by the laws or
    // by stored bits.
    FieldElement DrawElement() { return EitherForm(random_, RandomElement(random_)); }

    // The fixed seed and a fresh fixture for each test give each arithmetic the same operands in a
    // given test.
    std::mt19937_64 random_{0x5eed};
};

// Declares the suite without types; the including unit supplies its description when it
// instantiates the suite.
TYPED_TEST_SUITE_P(FieldArithmetic);

// A product in the tower, converted, is the product of the converted
// elements; so for squares and sums.
TYPED_TEST_P(FieldArithmetic, MatchesTheTowerField) {
    using A = typename TestFixture::A;
    for (int i = 0; i < kArithmeticRounds; ++i) {
        // The fixture is a dependent base class here, so its members are found only through this.
        const auto [p, a] = this->Draw();
        const auto [q, b] = this->Draw();
        // The expected results are computed wholly in the tower and converted once at the end, so
        // a mistake in F cannot reach both sides.
        reference::FieldElement product, square, sum;
        reference::FieldMultiply(product, p, q);
        reference::FieldSquare(square, p);
        reference::FieldAdd(sum, p, q);
        ASSERT_TRUE(SameElement(A::Multiply(a, b), FromReference(product))) << p << " * " << q;
        ASSERT_TRUE(SameElement(A::Square(a), FromReference(square))) << p << "^2";
        ASSERT_TRUE(SameElement(A::Add(a, b), FromReference(sum))) << p << " + " << q;
    }
}

TYPED_TEST_P(FieldArithmetic, MultipliesEveryPairOfBasisBits) {
    using A = typename TestFixture::A;
    // Runs to 255, not 254, because four 64-bit words hold one coefficient more than a reduced
    // element needs.
    for (int i = 0; i < 256; ++i) {
        ASSERT_TRUE(SameElement(A::Square(Monomial(i)), BitSerialProduct(Monomial(i), Monomial(i))))
            << "(z^" << i << ")^2";
        for (int j = 0; j < 256; ++j) {
            ASSERT_TRUE(SameElement(A::Multiply(Monomial(i), Monomial(j)),
                                    BitSerialProduct(Monomial(i), Monomial(j))))
                << "z^" << i << " z^" << j;
        }
    }
}

TYPED_TEST_P(FieldArithmetic, MultipliesExtremeAndDenseOperands) {
    using A = typename TestFixture::A;
    const std::vector<FieldElement> extremes = ExtremeOperands();
    // All ordered pairs of the 34 operands are multiplied, 1156 products, so each form meets both
    // forms on either side.
    for (const FieldElement& a : extremes) {
        ASSERT_TRUE(SameElement(A::Square(a), BitSerialProduct(a, a)))
            << ::testing::PrintToString(a);
        for (const FieldElement& b : extremes) {
            ASSERT_TRUE(SameElement(A::Multiply(a, b), BitSerialProduct(a, b)))
                << ::testing::PrintToString(a) << " * " << ::testing::PrintToString(b);
        }
    }
    // Draws dense operands, where errors that depend on several bits at once are likelier to
    // appear than with sparse patterns.
    for (int i = 0; i < kArithmeticRounds; ++i) {
        const FieldElement a = this->DrawElement(), b = this->DrawElement();
        ASSERT_TRUE(SameElement(A::Multiply(a, b), BitSerialProduct(a, b)))
            << ::testing::PrintToString(a) << " * " << ::testing::PrintToString(b);
        ASSERT_TRUE(SameElement(A::Square(a), BitSerialProduct(a, a)))
            << ::testing::PrintToString(a);
    }
}

TYPED_TEST_P(FieldArithmetic, ObeysTheFieldLaws) {
    using A = typename TestFixture::A;
    for (int i = 0; i < kArithmeticRounds; ++i) {
        const FieldElement a = this->DrawElement(), b = this->DrawElement();
        const FieldElement c = this->DrawElement();
        ASSERT_TRUE(SameElement(A::Multiply(a, b), A::Multiply(b, a)));
        // The inner products go in as F left them, possibly unreduced, so this also tests
        // multiplication of its own results.
        ASSERT_TRUE(
            SameElement(A::Multiply(A::Multiply(a, b), c), A::Multiply(a, A::Multiply(b, c))));
        ASSERT_TRUE(SameElement(A::Multiply(a, A::Add(b, c)),
                                A::Add(A::Multiply(a, b), A::Multiply(a, c))));
        // Holds because a + a = 0 in this field, which removes the mixed term of the square.
        ASSERT_TRUE(SameElement(A::Square(A::Add(a, b)), A::Add(A::Square(a), A::Square(b))));
        ASSERT_TRUE(SameElement(A::Square(a), A::Multiply(a, a)));
        ASSERT_TRUE(SameElement(A::Multiply(a, kOne), a));
        ASSERT_TRUE(SameElement(A::Multiply(a, OtherForm(kZero)), kZero));
        // The two forms add up to a nonzero bit pattern that still stands for zero, so SameElement
        // is needed here.
        ASSERT_TRUE(SameElement(A::Add(a, OtherForm(a)), kZero));
    }
}

TYPED_TEST_P(FieldArithmetic, LoadsStoresAndSelectsBitForBit) {
    using F = typename TypeParam::F;
    using A = typename TestFixture::A;
    // Zero and one must come out in reduced form, not merely as equal elements.
    EXPECT_TRUE(BitForBit(A::Of(F::Zero()), kZero));
    EXPECT_TRUE(BitForBit(A::Of(F::One()), kOne));
    for (int i = 0; i < kArithmeticRounds; ++i) {
        const FieldElement a = this->DrawElement(), b = this->DrawElement();
        ASSERT_TRUE(BitForBit(A::Of(F::Load(a)), a));
        // A mask of all ones picks the first operand and 0 the second, each with its form
        // untouched.
        ASSERT_TRUE(BitForBit(A::Of(F::Select(0xFFFFFFFFu, F::Load(a), F::Load(b))), a));
        ASSERT_TRUE(BitForBit(A::Of(F::Select(0, F::Load(a), F::Load(b))), b));
        ASSERT_TRUE(BitForBit(A::Add(a, b), BitwiseSum(a, b)));
    }
}

TYPED_TEST_P(FieldArithmetic, InvertsAsTheTowerDoes) {
    using A = typename TestFixture::A;
    // Inverting zero must give zero. Canonicalising first allows F to return either form of it.
    EXPECT_TRUE(BitForBit(FieldCanonical(A::Invert(kZero)), kZero));
    EXPECT_TRUE(BitForBit(FieldCanonical(A::Invert(OtherForm(kZero))), kZero));
    EXPECT_TRUE(SameElement(A::Invert(kOne), kOne));
    EXPECT_TRUE(SameElement(A::Invert(OtherForm(kOne)), kOne));
    for (int i = 0; i < kArithmeticRounds / 4; ++i) {
        const reference::FieldElement p = RandomNonZeroElem(this->random_);
        const FieldElement a = EitherForm(this->random_, FromReference(p));
        reference::FieldElement inverse;
        // A result of 0 from the reference means success, so inverse is set before it is compared.
        ASSERT_EQ(reference::FieldInvert(inverse, p), 0);
        const FieldElement actual = A::Invert(a);
        ASSERT_TRUE(SameElement(actual, FromReference(inverse))) << "1/" << p;
        // Confirms the inverse by F's own multiplication, apart from what the reference says.
        ASSERT_TRUE(SameElement(A::Multiply(actual, a), kOne)) << p;
    }
}

TYPED_TEST_P(FieldArithmetic, SquaresRepeatedlyAsTheTowerDoes) {
    using A = typename TestFixture::A;
    for (int n : {0, 1, 2, 3, 15, 16, 127, 128, 254, 255, 256, 510}) {
        for (int i = 0; i < 20; ++i) {
            const auto [p, a] = this->Draw();
            reference::FieldElement power = p;
            // Plain repeated squaring gives the expected power; with n = 0 the loop does not run
            // and p itself is expected.
            for (int j = 0; j < n; ++j) reference::FieldSquare(power, power);
            ASSERT_TRUE(SameElement(A::SquareTimes(a, n), FromReference(power)))
                << p << " ^ 2^" << n;
        }
    }
    // Squaring has order 255.
    const FieldElement a = this->DrawElement();
    // In a field of 2^255 elements, x^(2^255) = x, so a full turn must return the operand.
    EXPECT_TRUE(SameElement(A::SquareTimes(a, 255), a));
}

// x^(2^15) fixes exactly the subfield GF(2^15), the constant coefficients
// of the tower, and has order 17.
TYPED_TEST_P(FieldArithmetic, FrobeniusIsTheSubfieldsPower) {
    using A = typename TestFixture::A;
    for (int i = 0; i < kArithmeticRounds / 10; ++i) {
        const auto [p, a] = this->Draw();
        reference::FieldElement power = p;
        // Fifteen squarings raise p to 2^15, the power that a single Frobenius must equal.
        for (int j = 0; j < 15; ++j) reference::FieldSquare(power, power);
        FieldElement orbit = A::Frobenius(a);
        ASSERT_TRUE(SameElement(orbit, FromReference(power))) << p;
        // Starts at 1 because orbit has had one application; the seventeenth completes 255
        // squarings and returns to a.
        for (int j = 1; j < 17; ++j) orbit = A::Frobenius(orbit);
        ASSERT_TRUE(SameElement(orbit, a)) << p;
    }
    for (uint16_t c : {0, 1, 2, 0x4000, 0x7FFE, 0x7FFF, 0x1234}) {
        // An element with only a constant coefficient lies in the subfield, so the map must leave
        // it unchanged, whichever form it is given in.
        const FieldElement a = FromReference(Elem({c}));
        EXPECT_TRUE(SameElement(A::Frobenius(a), a)) << c;
        EXPECT_TRUE(SameElement(A::Frobenius(OtherForm(a)), a)) << c;
    }
}

// GoogleTest requires each test of the suite to be named here, so a new TYPED_TEST_P must be added
// to this list and defined above it.
REGISTER_TYPED_TEST_SUITE_P(FieldArithmetic, MatchesTheTowerField, MultipliesEveryPairOfBasisBits,
                            MultipliesExtremeAndDenseOperands, ObeysTheFieldLaws,
                            LoadsStoresAndSelectsBitForBit, InvertsAsTheTowerDoes,
                            SquaresRepeatedlyAsTheTowerDoes, FrobeniusIsTheSubfieldsPower);

}  // namespace
}  // namespace vorncrypt

#endif
