// The point formulas on the portable field arithmetic, compiled as the
// library compiles them.
#include "formula_tests.h"
#include "portable_arithmetic.h"

namespace vorncrypt {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Portable, PointFormulas, Portable);

}  // namespace
}  // namespace vorncrypt
