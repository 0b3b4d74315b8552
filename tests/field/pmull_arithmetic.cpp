// The field arithmetic on ARMv8's polynomial multiplication. This unit alone
// in the field's tests is compiled with the crypto extension; its tests
// skip where the processor lacks it.
#include "cpu/features.h"
#include "field/pmull.h"
#include "stored_arithmetic_impl.h"

namespace vorncrypt {
namespace {

const char* MissingPmull() {
    return CpuHasPmull() ? nullptr : "this processor has no PMULL instruction";
}

}  // namespace

constexpr StoredArithmetic kPmullArithmetic = Stored<PmullField>::Table("pmull", MissingPmull);

}  // namespace vorncrypt
