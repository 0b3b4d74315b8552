// The point formulas of Curve<F> (curve/engine_impl.h) behind plain
// functions on stored points, one table for each field arithmetic, so that
// the unit built for extra instructions defines nothing but its table.
#ifndef VORNCRYPT_TESTS_CURVE_STORED_FORMULAS_H
#define VORNCRYPT_TESTS_CURVE_STORED_FORMULAS_H

#include "curve/point.h"
#include "field/element.h"
#include "stored_arithmetic.h"

namespace vorncrypt {

// x = X/Z and lambda = L/Z; Z = 0 is O.
struct StoredProjective {
    FieldElement X, L, Z;
};

struct StoredFormulas {
    const StoredArithmetic* field;
    // The zero tests on an element as the arithmetic holds it: the
    // constant-time mask and the shortcut for public values.
    uint32_t (*mask_if_zero)(const FieldElement& a);
    bool (*is_zero)(const FieldElement& a);
    StoredProjective (*infinity)();
    StoredProjective (*lift)(const AffinePoint& p);
    StoredProjective (*doubled)(const StoredProjective& p);
    StoredProjective (*add_mixed)(const StoredProjective& p, const AffinePoint& q);
    StoredProjective (*add_mixed_checked)(const StoredProjective& p, const AffinePoint& q);
    StoredProjective (*add_checked)(const StoredProjective& p, const StoredProjective& q);
};

extern const StoredFormulas kPortableFormulas;
#ifdef VORNCRYPT_HAVE_CLMUL
extern const StoredFormulas kClmulFormulas;
#endif
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
extern const StoredFormulas kAvx512Formulas;
#endif
#ifdef VORNCRYPT_HAVE_PMULL
extern const StoredFormulas kPmullFormulas;
#endif

}  // namespace vorncrypt

#endif
