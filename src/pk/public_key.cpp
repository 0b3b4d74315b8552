/*
 * Turns packed numbers into orbits in two steps, unpacking to a kPoint and then the engine's
 * subgroup check; a public key passes ReadPublicNumber first, a message comes already read.
 */
#include "pk/public_key.h"

#include "curve/compress.h"
#include "curve/engine.h"
#include "pk/boundary.h"

namespace vorncrypt {

bool ReadMessagePoint(PointOrbit& m, const Uint256& packed, const CurveTables& tables) {
    AffinePoint p;
    if (UnpackPoint(p, packed, tables) != Unpacked::kPoint) return false;
    return tables.engine->orbit_in_subgroup(m, p);
}

bool ReadPublicKey(PointOrbit& q, const BigNumber& public_key, const CurveTables& tables) {
    Uint256 packed;
    return ReadPublicNumber(packed, public_key) && ReadMessagePoint(q, packed, tables);
}

}  // namespace vorncrypt
