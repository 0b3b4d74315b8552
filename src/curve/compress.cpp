/*
 * Turns a point into one integer and back by keeping the tower-form x one bit up and the trace bit
 * below it; solving for lambda is left to the engine in the tables.
 */
#include "curve/compress.h"

#include "bignum/wipe.h"
#include "field/element.h"

namespace vorncrypt {

Uint256 PackPoint(const AffinePoint& p) {
    FieldElement sum;
    for (int k = 0; k < 4; ++k) sum.w[k] = p.x.w[k] ^ p.lambda.w[k];
    Uint256 x = FieldToTower(p.x);
    Uint256 packed;
    // Each limb takes its lower neighbour's top bit: x.limb[0] = 0x80000000 with trace 1 gives
    // limb[1] = 1 and limb[0] = 1.
    for (int i = kUint256Limbs - 1; i > 0; --i) {
        packed.limb[i] = (x.limb[i] << 1) | (x.limb[i - 1] >> 31);
    }
    packed.limb[0] = (x.limb[0] << 1) | FieldTrace(sum);
    WipeRecord(sum);
    WipeRecord(x);
    return packed;
}

Unpacked UnpackPoint(AffinePoint& p, const Uint256& packed, const CurveTables& tables) {
    Uint256 x;
    for (int i = 0; i < kUint256Limbs; ++i) {
        const uint32_t next = i + 1 < kUint256Limbs ? packed.limb[i + 1] : 0u;
        x.limb[i] = (packed.limb[i] >> 1) | (next << 31);
    }
    return tables.engine->unpack(p, x, packed.limb[0] & 1u, tables);
}

}  // namespace vorncrypt
