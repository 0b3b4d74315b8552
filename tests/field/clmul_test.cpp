// The carry-less field arithmetic, and the two arithmetics against each
// other. This unit is compiled for PCLMULQDQ and runs its tests only where
// the processor has it.
#include "arithmetic_tests.h"
#include "clmul_arithmetic.h"
#include "field/portable.h"

namespace vorncrypt {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Clmul, FieldArithmetic, Clmul);

using BothArithmetics = FieldArithmetic<Clmul>;

TEST_F(BothArithmetics, AgreeOnEveryOperation) {
    using C = Stored<ClmulField>;
    using P = Stored<PortableField>;
    for (int i = 0; i < 20 * kArithmeticRounds; ++i) {
        const FieldElement a = DrawElement(), b = DrawElement();
        ASSERT_TRUE(SameElement(C::Multiply(a, b), P::Multiply(a, b)))
            << ::testing::PrintToString(a) << " * " << ::testing::PrintToString(b);
        ASSERT_TRUE(SameElement(C::Square(a), P::Square(a))) << ::testing::PrintToString(a);
    }
    for (int i = 0; i < kArithmeticRounds / 4; ++i) {
        const FieldElement a = DrawElement();
        ASSERT_TRUE(SameElement(C::Invert(a), P::Invert(a))) << ::testing::PrintToString(a);
        ASSERT_TRUE(SameElement(C::Frobenius(a), P::Frobenius(a))) << ::testing::PrintToString(a);
    }
}

}  // namespace
}  // namespace vorncrypt
