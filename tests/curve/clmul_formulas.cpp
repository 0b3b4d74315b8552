// The point formulas on the carry-less field arithmetic. This unit alone in
// the curve's tests is compiled for PCLMULQDQ; its tests skip where the
// processor lacks it.
#include "field/clmul.h"
#include "stored_formulas_impl.h"

namespace vorncrypt {

constexpr StoredFormulas kClmulFormulas = StoredCurve<ClmulField>::Table(&kClmulArithmetic);

}  // namespace vorncrypt
