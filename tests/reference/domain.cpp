// The library's domain parameters in the reference's records.
#include "curve/domain_parameters.h"
#include "reference/bignum.h"
#include "reference/curve.h"

namespace vorncrypt::reference {
namespace {

// Coefficient i, that of t^i, goes to word i + 1. The count is set to 17 without stripping, so the
// result is normalised only if the last coefficient is non-zero.
constexpr FieldElement Element(const uint16_t (&coefficients)[kFieldDegree]) {
    FieldElement e{};
    e.word[0] = kFieldDegree;
    for (int i = 0; i < kFieldDegree; ++i) e.word[i + 1] = coefficients[i];
    return e;
}

// Lowest word first; here too the top word must be non-zero for a normalised number.
constexpr BigNumber Number(const uint16_t (&words)[kNumBoundaryWords]) {
    BigNumber n{};
    n.word[0] = kNumBoundaryWords;
    for (int i = 0; i < kNumBoundaryWords; ++i) n.word[i + 1] = words[i];
    return n;
}

}  // namespace

const uint16_t CurveB = kCurveB;
const CurvePoint BasePoint = {Element(kBasePointX), Element(kBasePointY)};
const BigNumber BaseOrder = Number(kBaseOrder);

}  // namespace vorncrypt::reference
