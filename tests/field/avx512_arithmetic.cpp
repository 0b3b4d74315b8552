// The field arithmetic on AVX-512. This unit alone in the field's tests is
// compiled for it; its tests skip where the processor lacks it.
#include "cpu/features.h"
#include "field/avx512.h"
#include "stored_arithmetic_impl.h"

namespace vorncrypt {
namespace {

const char* MissingAvx512() {
    return CpuHasAvx512Clmul()
               ? nullptr
               : "this processor (or its operating system) has no AVX-512 carry-less multiply";
}

}  // namespace

constexpr StoredArithmetic kAvx512Arithmetic = Stored<Avx512Field>::Table("avx512", MissingAvx512);

}  // namespace vorncrypt
