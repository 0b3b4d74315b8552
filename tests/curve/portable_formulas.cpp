// The point formulas on the portable field arithmetic, compiled as the
// library compiles them.
#include "field/portable.h"
#include "stored_formulas_impl.h"

namespace vorncrypt {

constexpr StoredFormulas kPortableFormulas =
    StoredCurve<PortableField>::Table(&kPortableArithmetic);

}  // namespace vorncrypt
