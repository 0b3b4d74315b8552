// The table of a field arithmetic F, for the unit that instantiates it.
// Everything here has internal linkage, as F has.
#ifndef VORNCRYPT_TESTS_FIELD_STORED_ARITHMETIC_IMPL_H
#define VORNCRYPT_TESTS_FIELD_STORED_ARITHMETIC_IMPL_H

#include "field/chains.h"
#include "stored_arithmetic.h"

namespace vorncrypt {
namespace {

template <class F>
struct Stored {
    static FieldElement Of(const typename F::Element& a) {
        FieldElement r;
        F::Store(r, a);
        return r;
    }
    static FieldElement LoadAndStore(const FieldElement& a) { return Of(F::Load(a)); }
    static FieldElement Zero() { return Of(F::Zero()); }
    static FieldElement One() { return Of(F::One()); }
    static FieldElement Add(const FieldElement& a, const FieldElement& b) {
        return Of(F::Add(F::Load(a), F::Load(b)));
    }
    static FieldElement Select(uint32_t mask, const FieldElement& a, const FieldElement& b) {
        return Of(F::Select(mask, F::Load(a), F::Load(b)));
    }
    static FieldElement Multiply(const FieldElement& a, const FieldElement& b) {
        return Of(F::Multiply(F::Load(a), F::Load(b)));
    }
    static FieldElement Square(const FieldElement& a) { return Of(F::Square(F::Load(a))); }

    template <int n, int squares>
    static void TogetherOf(FieldElement* r, const FieldElement* a, const FieldElement* b) {
        typename F::Element x[n], y[n], z[n];
        for (int i = 0; i < n; ++i) {
            x[i] = F::Load(a[i]);
            y[i] = F::Load(b[i]);
        }
        F::template MultiplyTogether<squares>(z, x, y);
        for (int i = 0; i < n; ++i) F::Store(r[i], z[i]);
    }
    // Every shape, n from 1 to 4 and 0 to n squares: n (n + 1) / 2 - 1 + squares.
    static void MultiplyTogether(FieldElement* r, const FieldElement* a, const FieldElement* b,
                                 int n, int squares) {
        using Shape = void (*)(FieldElement*, const FieldElement*, const FieldElement*);
        constexpr Shape kShapes[] = {TogetherOf<1, 0>, TogetherOf<1, 1>, TogetherOf<2, 0>,
                                     TogetherOf<2, 1>, TogetherOf<2, 2>, TogetherOf<3, 0>,
                                     TogetherOf<3, 1>, TogetherOf<3, 2>, TogetherOf<3, 3>,
                                     TogetherOf<4, 0>, TogetherOf<4, 1>, TogetherOf<4, 2>,
                                     TogetherOf<4, 3>, TogetherOf<4, 4>};
        kShapes[n * (n + 1) / 2 - 1 + squares](r, a, b);
    }
    static FieldElement Invert(const FieldElement& a) { return Of(FieldInvert<F>(F::Load(a))); }
    static FieldElement SquareTimes(const FieldElement& a, int n) {
        return Of(FieldSquareTimes<F>(F::Load(a), n));
    }
    static FieldElement Frobenius(const FieldElement& a) {
        return Of(FieldFrobenius<F>(F::Load(a)));
    }

    static constexpr StoredArithmetic Table(const char* name, const char* (*missing)()) {
        return StoredArithmetic{name,   missing,     LoadAndStore, Zero,   One,
                                Add,    Select,      Multiply,     Square, MultiplyTogether,
                                Invert, SquareTimes, Frobenius};
    }
};

}  // namespace
}  // namespace vorncrypt

#endif
