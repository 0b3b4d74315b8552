// The portable field arithmetic, compiled as the library compiles it.
#include "arithmetic_tests.h"
#include "portable_arithmetic.h"

namespace vorncrypt {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Portable, FieldArithmetic, Portable);

}  // namespace
}  // namespace vorncrypt
