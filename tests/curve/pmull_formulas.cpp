// The point formulas on ARMv8's polynomial multiplication. This unit alone
// in the curve's tests is compiled with the crypto extension; its tests
// skip where the processor lacks it.
#include "field/pmull.h"
#include "stored_formulas_impl.h"

namespace vorncrypt {

constexpr StoredFormulas kPmullFormulas = StoredCurve<PmullField>::Table(&kPmullArithmetic);

}  // namespace vorncrypt
