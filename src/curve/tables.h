// What VornCrypt_Init builds: the arithmetic chosen for this processor, the
// curve's constants in the trinomial basis, and the fixed-base comb's table
// of multiples of G. The library's only state; built once, then only read.
#ifndef VORNCRYPT_CURVE_TABLES_H
#define VORNCRYPT_CURVE_TABLES_H

#include "curve/point.h"
#include "field/element.h"

namespace vorncrypt {

struct CurveEngine;

// The comb writes a scalar as 49 signed odd digits d of 5 bits, of weights
// 2^(5 j); row j holds (2 e + 1) 2^(5 j) G for e = 0 .. 15.
constexpr int kCombWindowBits = 5;
constexpr int kCombWindows = 49;
constexpr int kCombEntries = 16;

struct CurveTables {
    const CurveEngine* engine;
    FieldElement b;
    FieldElement sqrt_b;
    AffinePoint base;
    AffinePoint comb[kCombWindows][kCombEntries];
};

// 0 on success (also when the tables exist already), 1 when memory ran out.
int BuildCurveTables();
void FreeCurveTables();
// nullptr before BuildCurveTables and after FreeCurveTables.
const CurveTables* CurveTablesOrNull();

}  // namespace vorncrypt

#endif
