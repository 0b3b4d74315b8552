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
    static FieldElement Invert(const FieldElement& a) { return Of(FieldInvert<F>(F::Load(a))); }
    static FieldElement SquareTimes(const FieldElement& a, int n) {
        return Of(FieldSquareTimes<F>(F::Load(a), n));
    }
    static FieldElement Frobenius(const FieldElement& a) {
        return Of(FieldFrobenius<F>(F::Load(a)));
    }

    static constexpr StoredArithmetic Table(const char* name, const char* (*missing)()) {
        return StoredArithmetic{name,   missing,  LoadAndStore, Zero,   One,         Add,
                                Select, Multiply, Square,       Invert, SquareTimes, Frobenius};
    }
};

}  // namespace
}  // namespace vorncrypt

#endif
