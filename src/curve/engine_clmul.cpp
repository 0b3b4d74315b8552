// The curve on the processor's carry-less multiplication. This unit alone
// is compiled with the instructions enabled, and runs only where the
// processor reports them.
#include "curve/engine_impl.h"
#include "field/clmul.h"

namespace vorncrypt {

constexpr CurveEngine kClmulEngine = Curve<ClmulField>::Engine();

}  // namespace vorncrypt
