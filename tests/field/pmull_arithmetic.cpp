// The field arithmetic on ARMv8's polynomial multiplication. This unit alone
// in the field's tests is compiled with the crypto extension; its tests
// skip where the processor lacks it.
#include <sys/auxv.h>

#include "field/pmull.h"
#include "stored_arithmetic_impl.h"

namespace vorncrypt {
namespace {

const char* MissingPmull() {
    return (getauxval(AT_HWCAP) & HWCAP_PMULL) != 0 ? nullptr
                                                    : "this processor has no PMULL instruction";
}

}  // namespace

constexpr StoredArithmetic kPmullArithmetic = Stored<PmullField>::Table("pmull", MissingPmull);

}  // namespace vorncrypt
