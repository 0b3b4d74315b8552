// The table of Curve<F>'s formulas, for the unit that instantiates it.
// Everything here has internal linkage, as Curve<F> has.
#ifndef VORNCRYPT_TESTS_CURVE_STORED_FORMULAS_IMPL_H
#define VORNCRYPT_TESTS_CURVE_STORED_FORMULAS_IMPL_H

#include "curve/engine_impl.h"
#include "stored_formulas.h"

namespace vorncrypt {
namespace {

// Lets tests call the formulas of Curve<F> on plain stored field elements. A wrapper loads its
// operands, if it has any, into the form F computes with, runs one formula, and stores the three
// coordinates of a resulting point back. Table collects the wrappers beside the matching field
// table, so whoever calls through it never has to name F.
template <class F>
struct StoredCurve {
    using C = Curve<F>;

    // The braces fill Projective by position, so X, L, Z must stay in the order it declares them.
    static typename C::Projective Load(const StoredProjective& p) {
        return typename C::Projective{F::Load(p.X), F::Load(p.L), F::Load(p.Z)};
    }
    static StoredProjective Of(const typename C::Projective& p) {
        StoredProjective r;
        F::Store(r.X, p.X);
        F::Store(r.L, p.L);
        F::Store(r.Z, p.Z);
        return r;
    }

    static uint32_t MaskIfZero(const FieldElement& a) { return C::MaskIfZero(F::Load(a)); }
    static bool IsZero(const FieldElement& a) { return C::IsZero(F::Load(a)); }
    static StoredProjective Infinity() { return Of(C::Infinity()); }
    static StoredProjective Lift(const AffinePoint& p) { return Of(C::Lift(C::Load(p))); }
    static StoredProjective Doubled(const StoredProjective& p) { return Of(C::Double(Load(p))); }
    static StoredProjective AddMixed(const StoredProjective& p, const AffinePoint& q) {
        return Of(C::AddMixed(Load(p), C::Load(q)));
    }
    static StoredProjective AddMixedChecked(const StoredProjective& p, const AffinePoint& q) {
        return Of(C::AddMixedChecked(Load(p), C::Load(q)));
    }
    static StoredProjective AddChecked(const StoredProjective& p, const StoredProjective& q) {
        return Of(C::AddChecked(Load(p), Load(q)));
    }

    // Also by position: AddMixed and AddMixedChecked share a signature, so swapping them would
    // still compile. Only the field pointer is kept, so what it points to must outlive the table.
    static constexpr StoredFormulas Table(const StoredArithmetic* field) {
        return StoredFormulas{field,   MaskIfZero, IsZero,          Infinity,  Lift,
                              Doubled, AddMixed,   AddMixedChecked, AddChecked};
    }
};

}  // namespace
}  // namespace vorncrypt

#endif
