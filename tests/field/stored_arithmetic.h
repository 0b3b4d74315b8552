// A field arithmetic behind plain functions on stored elements. The tests
// reach each arithmetic through such a table, so that the unit built for
// extra instructions defines nothing but its table, as the library's
// carry-less engine does.
#ifndef VORNCRYPT_TESTS_FIELD_STORED_ARITHMETIC_H
#define VORNCRYPT_TESTS_FIELD_STORED_ARITHMETIC_H

#include <cstdint>

#include "cpu/platform.h"
#include "field/element.h"

namespace vorncrypt {

// Every way to fill four lanes with products, squares or nothing, but
// nothing at all.
constexpr int kLaneShapes = 81;

struct StoredArithmetic {
    const char* name;
    // nullptr where this processor can run the arithmetic, else what it lacks.
    const char* (*missing)();
    FieldElement (*load_and_store)(const FieldElement& a);
    FieldElement (*zero)();
    FieldElement (*one)();
    FieldElement (*add)(const FieldElement& a, const FieldElement& b);
    // mask ? a : b.
    FieldElement (*select)(uint32_t mask, const FieldElement& a, const FieldElement& b);
    FieldElement (*multiply)(const FieldElement& a, const FieldElement& b);
    FieldElement (*square)(const FieldElement& a);
    // r[i] := a[i] b[i] for i < n, one to four, all at once; the last
    // squares of them are squares, with b[i] = a[i] (field/narrow.h).
    void (*multiply_together)(FieldElement* r, const FieldElement* a, const FieldElement* b, int n,
                              int squares);
    // The lanes of a Quad (field/narrow.h): r := MultiplyLanes<used,
    // squares>(a, b) for shape = the lanes' kinds in base 3, lane 0 last
    // (0 left out, 1 a product, 2 a square given with b = a), one of
    // kLaneShapes; lanes left out of r are left as they were.
    void (*multiply_lanes)(FieldElement (&r)[4], const FieldElement (&a)[4],
                           const FieldElement (&b)[4], int shape);
    // r := Pick<(k + i) % 8 for lanes i>(a, b), k from 0 to 7.
    void (*pick)(FieldElement (&r)[4], const FieldElement (&a)[4], const FieldElement (&b)[4],
                 int k);
    // r := mask ? a : b, lane by lane.
    void (*select_lanes)(FieldElement (&r)[4], uint32_t mask, const FieldElement (&a)[4],
                         const FieldElement (&b)[4]);
    // The chains of field/chains.h.
    FieldElement (*invert)(const FieldElement& a);
    FieldElement (*square_times)(const FieldElement& a, int n);
    FieldElement (*frobenius)(const FieldElement& a);
};

extern const StoredArithmetic kPortableArithmetic;
#ifdef VORNCRYPT_HAVE_CLMUL
extern const StoredArithmetic kClmulArithmetic;
#endif
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
extern const StoredArithmetic kAvx512Arithmetic;
#endif
#ifdef VORNCRYPT_HAVE_PMULL
extern const StoredArithmetic kPmullArithmetic;
#endif

}  // namespace vorncrypt

#endif
