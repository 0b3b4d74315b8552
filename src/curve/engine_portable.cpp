// The curve on portable integer arithmetic, for processors without
// carry-less multiplication.
#include "curve/engine_impl.h"
#include "field/portable.h"

namespace vorncrypt {

constexpr CurveEngine kPortableEngine = Curve<PortableField>::Engine();

}  // namespace vorncrypt
