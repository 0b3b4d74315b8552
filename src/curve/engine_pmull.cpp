// The curve on ARMv8's polynomial multiplication. This unit alone is
// compiled with the crypto extension enabled, and runs only where the
// processor reports it.
#include "curve/engine_impl.h"
#include "field/pmull.h"

namespace vorncrypt {

constexpr CurveEngine kPmullEngine = Curve<PmullField>::Engine();

}  // namespace vorncrypt
