// The base point's order n as a modulus: the scalars of the group.
#ifndef VORNCRYPT_CURVE_ORDER_H
#define VORNCRYPT_CURVE_ORDER_H

#include "bignum/modular.h"
#include "bignum/uint256.h"
#include "curve/domain_parameters.h"

namespace vorncrypt {

constexpr Uint256 OrderValue() {
    Uint256 n{};
    for (int i = 0; i < 16; ++i) n.limb[i / 2] |= uint32_t{kBaseOrder[i]} << (16 * (i % 2));
    return n;
}

inline constexpr Modulus kOrder = MakeModulus(OrderValue());

}  // namespace vorncrypt

#endif
