// The domain parameters in the records of the curve layer.
#include "curve/domain_parameters.h"

#include "curve/domain.h"

namespace vorncrypt {
namespace {

// Word 0 holds the count, so coefficient i goes to word i + 1. The array reference fixes the
// length: a table of another size does not compile.
constexpr FieldElement Element(const uint16_t (&coefficients)[kFieldDegree]) {
    FieldElement e{};
    e.word[0] = kFieldDegree;
    for (int i = 0; i < kFieldDegree; ++i) e.word[i + 1] = coefficients[i];
    return e;
}

// The same layout: words[0] lands in word[1] and words[15] in word[16].
constexpr BigNumber Number(const uint16_t (&words)[16]) {
    BigNumber n{};
    n.word[0] = 16;
    for (int i = 0; i < 16; ++i) n.word[i + 1] = words[i];
    return n;
}

}  // namespace

const uint16_t CurveB = kCurveB;
const CurvePoint BasePoint = {Element(kBasePointX), Element(kBasePointY)};
const BigNumber BaseOrder = Number(kBaseOrder);

}  // namespace vorncrypt
