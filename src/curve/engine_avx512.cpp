// The curve on AVX-512's carry-less multiply, its independent products four
// at a time. This unit alone is compiled with the instructions enabled, and
// runs only where the processor and the operating system report them.
#include "curve/engine_impl.h"
#include "field/avx512.h"

namespace vorncrypt {

constexpr CurveEngine kAvx512Engine = Curve<Avx512Field>::Engine();

}  // namespace vorncrypt
