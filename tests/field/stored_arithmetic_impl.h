// The table of a field arithmetic F, for the unit that instantiates it.
// Everything here has internal linkage, as F has.
#ifndef VORNCRYPT_TESTS_FIELD_STORED_ARITHMETIC_IMPL_H
#define VORNCRYPT_TESTS_FIELD_STORED_ARITHMETIC_IMPL_H

#include <utility>

#include "field/chains.h"
#include "stored_arithmetic.h"

namespace vorncrypt {
namespace {

// Adapts an arithmetic F, whose elements live in its own register type, to the plain function
// pointers of StoredArithmetic. A call loads its stored operands, runs the operation of F and
// stores the result, so no type of F shows in a signature. Operations with compile-time parameters
// get one instantiation per parameter value, and a constant array of pointers turns the run-time
// argument into the choice of one. Table gathers the wrappers into the record that a unit
// publishes for its F.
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

    // The operands are all loaded before the first result is stored, so r may be the same array as
    // a or b.
    template <int n, int squares>
    static void TogetherOf(FieldElement* r, const FieldElement* a, const FieldElement* b) {
        typename F::Element x[n], y[n], z[n];
        for (int i = 0; i < n; ++i) {
            x[i] = F::Load(a[i]);
            y[i] = F::Load(b[i]);
        }
        // Only squares is named here; n reaches F through the array types alone, which is why x, y
        // and z have exactly n elements.
        F::template MultiplyTogether<squares>(z, x, y);
        for (int i = 0; i < n; ++i) F::Store(r[i], z[i]);
    }
    // Every shape, n from 1 to 4 and 0 to n squares: n (n + 1) / 2 - 1 + squares.
    static void MultiplyTogether(FieldElement* r, const FieldElement* a, const FieldElement* b,
                                 int n, int squares) {
        using Shape = void (*)(FieldElement*, const FieldElement*, const FieldElement*);
        // The order is what the index below relies on: n ascending, and within each n the squares
        // from 0 to n. The n + 1 entries of each smaller n come before those of n.
        constexpr Shape kShapes[] = {TogetherOf<1, 0>, TogetherOf<1, 1>, TogetherOf<2, 0>,
                                     TogetherOf<2, 1>, TogetherOf<2, 2>, TogetherOf<3, 0>,
                                     TogetherOf<3, 1>, TogetherOf<3, 2>, TogetherOf<3, 3>,
                                     TogetherOf<4, 0>, TogetherOf<4, 1>, TogetherOf<4, 2>,
                                     TogetherOf<4, 3>, TogetherOf<4, 4>};
        // For n = 3 and squares = 2 the index is 6 - 1 + 2 = 7, which is TogetherOf<3, 2>. Nothing
        // checks the range: n = 2 with squares = 3 would land on index 5, TogetherOf<3, 0>, and
        // touch a third element.
        kShapes[n * (n + 1) / 2 - 1 + squares](r, a, b);
    }
    using Quad = decltype(F::Gather(F::Zero(), F::Zero(), F::Zero(), F::Zero()));
    static Quad QuadOf(const FieldElement (&a)[4]) {
        return F::Gather(F::Load(a[0]), F::Load(a[1]), F::Load(a[2]), F::Load(a[3]));
    }
    // Lanes whose bit is set in kLanes.
    template <unsigned kLanes = 0xF>
    static void StoreLanes(FieldElement (&r)[4], const Quad& q) {
        // The tests are made at compile time, so a lane whose bit is clear is neither extracted
        // nor stored and its r[i] keeps its old value.
        if constexpr ((kLanes & 1) != 0) F::Store(r[0], F::template Lane<0>(q));
        if constexpr ((kLanes & 2) != 0) F::Store(r[1], F::template Lane<1>(q));
        if constexpr ((kLanes & 4) != 0) F::Store(r[2], F::template Lane<2>(q));
        if constexpr ((kLanes & 8) != 0) F::Store(r[3], F::template Lane<3>(q));
    }
    template <int shape>
    static void LanesOf(FieldElement (&r)[4], const FieldElement (&a)[4],
                        const FieldElement (&b)[4]) {
        // Each base 3 digit of shape sets one bit per mask. Shape 5 is 0012 in base 3: lane 0 is a
        // square and lane 1 a product, so used is 3 and squares is 1.
        constexpr unsigned used = (shape % 3 != 0) | (shape / 3 % 3 != 0) << 1 |
                                  (shape / 9 % 3 != 0) << 2 | (shape / 27 % 3 != 0) << 3;
        constexpr unsigned squares = (shape % 3 == 2) | (shape / 3 % 3 == 2) << 1 |
                                     (shape / 9 % 3 == 2) << 2 | (shape / 27 % 3 == 2) << 3;
        // Shape 0 leaves out every lane. It does nothing, and MultiplyLanes of F is not
        // instantiated with an empty mask, but the function must exist so that the table can be
        // indexed by shape itself.
        if constexpr (used != 0) {
            StoreLanes<used>(r, F::template MultiplyLanes<used, squares>(QuadOf(a), QuadOf(b)));
        }
    }
    template <int... shape>
    static void MultiplyLanes(FieldElement (&r)[4], const FieldElement (&a)[4],
                              const FieldElement (&b)[4], int which,
                              std::integer_sequence<int, shape...>) {
        using Shape =
            void (*)(FieldElement(&)[4], const FieldElement(&)[4], const FieldElement(&)[4]);
        // The pack is 0 to kLaneShapes - 1 in order, so entry i is LanesOf<i>; which must lie in
        // that range.
        constexpr Shape kShapes[] = {LanesOf<shape>...};
        kShapes[which](r, a, b);
    }
    static void MultiplyLanes(FieldElement (&r)[4], const FieldElement (&a)[4],
                              const FieldElement (&b)[4], int shape) {
        MultiplyLanes(r, a, b, shape, std::make_integer_sequence<int, kLaneShapes>{});
    }
    // The indices wrap modulo 8: k = 6 asks for 6, 7, 0 and 1.
    template <int k>
    static void PickOf(FieldElement (&r)[4], const FieldElement (&a)[4],
                       const FieldElement (&b)[4]) {
        StoreLanes(
            r, F::template Pick<k, (k + 1) % 8, (k + 2) % 8, (k + 3) % 8>(QuadOf(a), QuadOf(b)));
    }
    static void Pick(FieldElement (&r)[4], const FieldElement (&a)[4], const FieldElement (&b)[4],
                     int k) {
        using Shape =
            void (*)(FieldElement(&)[4], const FieldElement(&)[4], const FieldElement(&)[4]);
        constexpr Shape kPicks[] = {PickOf<0>, PickOf<1>, PickOf<2>, PickOf<3>,
                                    PickOf<4>, PickOf<5>, PickOf<6>, PickOf<7>};
        kPicks[k](r, a, b);
    }
    static void SelectLanes(FieldElement (&r)[4], uint32_t mask, const FieldElement (&a)[4],
                            const FieldElement (&b)[4]) {
        StoreLanes(r, F::SelectLanes(mask, QuadOf(a), QuadOf(b)));
    }
    // The chain is a template over F, so all its steps work on F's own elements, with one load
    // before and one store after.
    static FieldElement Invert(const FieldElement& a) { return Of(FieldInvert<F>(F::Load(a))); }
    static FieldElement SquareTimes(const FieldElement& a, int n) {
        return Of(FieldSquareTimes<F>(F::Load(a), n));
    }
    static FieldElement Frobenius(const FieldElement& a) {
        // The chain works in place on an array, so a single element goes in as an array of one and
        // is read back from it.
        typename F::Element one[1] = {F::Load(a)};
        FieldFrobeniusTogether<F>(one);
        return Of(one[0]);
    }

    // The initialisers are positional and must follow the member order of StoredArithmetic.
    // Several members share a type, such as add and multiply or square and invert, so swapping two
    // of those would still compile. MultiplyLanes is overloaded; the member's pointer type selects
    // the version with four parameters. The function missing is kept, not called.
    static constexpr StoredArithmetic Table(const char* name, const char* (*missing)()) {
        return StoredArithmetic{name,          missing, LoadAndStore, Zero,   One,
                                Add,           Select,  Multiply,     Square, MultiplyTogether,
                                MultiplyLanes, Pick,    SelectLanes,  Invert, SquareTimes,
                                Frobenius};
    }
};

}  // namespace
}  // namespace vorncrypt

#endif
