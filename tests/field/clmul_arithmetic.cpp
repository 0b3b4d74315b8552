// The carry-less field arithmetic. This unit alone in the field's tests is
// compiled for PCLMULQDQ; its tests skip where the processor lacks it.
#include "cpu/features.h"
#include "field/clmul.h"
#include "stored_arithmetic_impl.h"

namespace vorncrypt {
namespace {

const char* MissingClmul() {
    return CpuHasClmul() ? nullptr : "this processor has no PCLMULQDQ instruction";
}

}  // namespace

constexpr StoredArithmetic kClmulArithmetic = Stored<ClmulField>::Table("clmul", MissingClmul);

}  // namespace vorncrypt
