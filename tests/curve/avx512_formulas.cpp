// The point formulas on the AVX-512 field arithmetic. This unit alone in
// the curve's tests is compiled for it; its tests skip where the processor
// lacks it.
#include "field/avx512.h"
#include "stored_formulas_impl.h"

namespace vorncrypt {

constexpr StoredFormulas kAvx512Formulas = StoredCurve<Avx512Field>::Table(&kAvx512Arithmetic);

}  // namespace vorncrypt
