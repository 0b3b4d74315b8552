// The curve's operations, built once for each field arithmetic: on x86's
// carry-less multiplication, on the same in AVX-512's registers, on ARMv8's
// polynomial multiplication and on portable integer arithmetic. Each
// processor builds the portable engine and its own; VornCrypt_Init picks
// one for the process (curve/engine_choice.cpp) and keeps it in the tables.
//
// Operations on secrets take the same time and touch the same memory for
// every secret; operations on public values may not.
#ifndef VORNCRYPT_CURVE_ENGINE_H
#define VORNCRYPT_CURVE_ENGINE_H

#include "bignum/uint256.h"
#include "cpu/platform.h"
#include "curve/point.h"
#include "curve/tables.h"

namespace vorncrypt {

enum class Unpacked { kPoint, kInfinity, kHalfPoint, kNoPoint };

struct CurveEngine {
    // Secret k below n: r := k G, with x = lambda = 0 for O.
    void (*base_multiply)(AffinePoint& r, const Uint256& k, const CurveTables& tables);
    // Secret k below n and P in the subgroup of order n, given by its x:
    // x := x(k P), 0 for O.
    void (*ladder)(FieldElement& x, const Uint256& k, const FieldElement& base_x,
                   const CurveTables& tables);

    // Public: the point of a packed x and y-bit (x in the tower form).
    Unpacked (*unpack)(AffinePoint& p, const Uint256& tower_x, uint32_t ybit,
                       const CurveTables& tables);
    // Public: fills the orbit of p; true when p lies in the subgroup of
    // order n, which is when the orbit sums to O.
    bool (*orbit_in_subgroup)(PointOrbit& orbit, const AffinePoint& p);
    // Public s and r below n, and Q in the subgroup with its orbit:
    // x := x(s G + r Q), 0 for O.
    void (*joint_multiply)(FieldElement& x, const Uint256& s, const Uint256& r, const PointOrbit& q,
                           const CurveTables& tables);

    // Fills everything in the tables but the engine.
    void (*build_tables)(CurveTables& tables);
};

#ifdef VORNCRYPT_HAVE_CLMUL
// Only on x86, for its carry-less multiplication.
extern const CurveEngine kClmulEngine;
#endif
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
// Only on 64-bit x86 outside Windows, for AVX-512's carry-less multiply.
extern const CurveEngine kAvx512Engine;
#endif
#ifdef VORNCRYPT_HAVE_PMULL
// Only on Linux's 64-bit ARM, which reports the instruction to processes.
extern const CurveEngine kPmullEngine;
#endif
extern const CurveEngine kPortableEngine;

// The fastest engine the processor has: on x86 the AVX-512 one, else the
// carry-less one; on ARMv8 the PMULL one; else the portable one. The
// environment may choose instead: VORNCRYPT_PORTABLE set (to anything but
// "" or "0") asks for the portable engine, and VORNCRYPT_ENGINE for one by
// name, "avx512", "clmul", "pmull" or "portable". nullptr when it names
// an engine this processor cannot run, or none at all, and VornCrypt_Init
// then fails.
const CurveEngine* ChooseCurveEngine();

}  // namespace vorncrypt

#endif
