// A field arithmetic whose elements are another's Quads: every operation
// works all four lanes at once, so the curve's formulas, written for one
// point, run on four independent ones. Worth it only on a field that keeps
// a Quad in its registers (kLanesAtOnce); on others it is four of
// everything.
#ifndef VORNCRYPT_FIELD_QUAD_H
#define VORNCRYPT_FIELD_QUAD_H

#include <cstdint>

#include "field/narrow.h"

namespace vorncrypt {

template <class F>
struct QuadField : Narrow<QuadField<F>> {
    using Element = decltype(F::Gather(F::Zero(), F::Zero(), F::Zero(), F::Zero()));

    static Element Zero() { return F::Gather(F::Zero(), F::Zero(), F::Zero(), F::Zero()); }
    static Element One() { return F::Gather(F::One(), F::One(), F::One(), F::One()); }
    static Element Add(const Element& a, const Element& b) { return F::AddLanes(a, b); }
    // The same mask for every lane.
    static Element Select(uint32_t mask, const Element& a, const Element& b) {
        return F::SelectLanes(mask, a, b);
    }
    static Element Multiply(const Element& a, const Element& b) {
        return F::template MultiplyLanes<0xF, 0>(a, b);
    }
    static Element Square(const Element& a) { return F::template MultiplyLanes<0xF, 0xF>(a, a); }
};

}  // namespace vorncrypt

#endif
