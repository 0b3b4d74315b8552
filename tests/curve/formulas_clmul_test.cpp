// The point formulas on the carry-less field arithmetic. This unit is
// compiled for PCLMULQDQ and runs its tests only where the processor has it.
#include "clmul_arithmetic.h"
#include "formula_tests.h"

namespace vorncrypt {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Clmul, PointFormulas, Clmul);

}  // namespace
}  // namespace vorncrypt
