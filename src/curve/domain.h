// The fixed domain parameters, the same for every caller: the curve
// coefficient b (a subfield constant, so the curve is defined over
// GF(2^15)), the base point G and its prime order n. They are derived by a
// public rule; see tools/derive_parameters.cpp.
#ifndef VORNCRYPT_CURVE_DOMAIN_H
#define VORNCRYPT_CURVE_DOMAIN_H

#include <cstdint>

#include "curve/curve.h"
#include "vorncrypt.h"

namespace vorncrypt {

extern const uint16_t CurveB;
extern const CurvePoint BasePoint;
extern const BigNumber BaseOrder;

}  // namespace vorncrypt

#endif
