// The portable field arithmetic, compiled as the library compiles it.
#include "field/portable.h"
#include "stored_arithmetic_impl.h"

namespace vorncrypt {
namespace {

const char* RunsEverywhere() { return nullptr; }

}  // namespace

constexpr StoredArithmetic kPortableArithmetic =
    Stored<PortableField>::Table("portable", RunsEverywhere);

}  // namespace vorncrypt
