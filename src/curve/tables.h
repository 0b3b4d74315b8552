// What VornCrypt_Init builds: the arithmetic chosen for this processor, the
// curve's constants in the trinomial basis, the fixed-base comb's table of
// multiples of G, the multiples of G's orbit that checking uses, and the
// linear maps that unpacking and inversion use. The library's only state;
// built once, then only read.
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

// Checking signatures writes s by its phi-adic digits, each in a
// non-adjacent form of width 7: odd digits up to 63, whose multiples of each
// phi^i(G) are kept.
constexpr int kPhiBaseWidth = 7;
constexpr int kPhiBaseEntries = 1 << (kPhiBaseWidth - 2);

struct CurveTables {
    const CurveEngine* engine;
    FieldElement b;
    FieldElement sqrt_b;
    AffinePoint base;
    AffinePoint comb[kCombWindows][kCombEntries];
    // (2 e + 1) phi^i(G) in row i.
    AffinePoint phi_base[kOrbitSize][kPhiBaseEntries];
    // The half-trace of z^i, i = 0 .. 255: the linear map that solves
    // lambda^2 + lambda = beta for beta of trace 0.
    FieldElement half_trace[256];
    // (z^i)^(2^63) and (z^i)^(2^127): the two longest runs of squarings of
    // an inversion, as linear maps.
    FieldElement square_63[256];
    FieldElement square_127[256];
};

// 0 on success (also when the tables exist already), 1 when memory ran out.
int BuildCurveTables();
void FreeCurveTables();
// nullptr before BuildCurveTables and after FreeCurveTables.
const CurveTables* CurveTablesOrNull();
// The engine the tables were built with, as chosen when they were; nullptr
// when there are none. The tests hold it to the processor's own features.
const CurveEngine* ChosenCurveEngine();

}  // namespace vorncrypt

#endif
