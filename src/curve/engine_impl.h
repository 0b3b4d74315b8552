// The curve's algorithms, written once over a field arithmetic F and
// instantiated by engine_clmul.cpp, engine_avx512.cpp, engine_pmull.cpp and
// engine_portable.cpp.
// Everything here has internal linkage: the instantiations are compiled for
// different instruction sets and must stay apart.
//
// Points are projective in lambda coordinates, x = X/Z and lambda = L/Z;
// Z = 0 is O. Mixed additions add an affine (x, lambda).
#ifndef VORNCRYPT_CURVE_ENGINE_IMPL_H
#define VORNCRYPT_CURVE_ENGINE_IMPL_H

#include "bignum/ct.h"
#include "bignum/wipe.h"
#include "curve/domain_parameters.h"
#include "curve/engine.h"
#include "curve/order.h"
#include "curve/recode.h"
#include "field/chains.h"
#include "field/quad.h"

namespace vorncrypt {
namespace {

template <class F>
struct Curve {
    using E = typename F::Element;
    // Four elements, in a field's lanes or side by side.
    using Quad = decltype(F::Gather(E{}, E{}, E{}, E{}));

    struct Affine {
        E x, l;
    };
    struct Projective {
        E X, L, Z;
    };
    // The two quantities of a mixed addition that vanish when the points
    // meet: A = 0 and B = 0 for P = Q, B = 0 alone for P = -Q.
    struct Meeting {
        E a, b;
    };

    static uint32_t MaskIfZero(const E& a) {
        FieldElement stored;
        F::Store(stored, a);
        return FieldMaskIfZero(stored);
    }
    // For public values: zero is 0, or z^255 + z^52 + 1 in the redundant
    // form, and most values differ from both in their first word.
    static bool IsZero(const E& a) {
        FieldElement w;
        F::Store(w, a);
        constexpr uint64_t kRedundantLow = (uint64_t{1} << kFieldMiddleTerm) | 1;
        if (w.w[0] != 0 && w.w[0] != kRedundantLow) return false;
        if ((w.w[1] | w.w[2]) != 0) return false;
        return w.w[0] == 0 ? w.w[3] == 0 : w.w[3] == uint64_t{1} << 63;
    }

    static Affine Load(const AffinePoint& p) { return Affine{F::Load(p.x), F::Load(p.lambda)}; }
    static void Store(AffinePoint& out, const Affine& p) {
        F::Store(out.x, p.x);
        F::Store(out.lambda, p.l);
    }
    static Projective Lift(const Affine& p) { return Projective{p.x, p.l, F::One()}; }
    static Projective Infinity() { return Projective{F::One(), F::One(), F::Zero()}; }
    static bool IsInfinity(const Projective& p) { return IsZero(p.Z); }
    static Affine Negated(const Affine& p) { return Affine{p.x, F::Add(p.l, F::One())}; }

    static Projective Select(uint32_t mask, const Projective& a, const Projective& b) {
        return Projective{F::Select(mask, a.X, b.X), F::Select(mask, a.L, b.L),
                          F::Select(mask, a.Z, b.Z)};
    }

    // 2P, 4M + 4S: with T = L^2 + L Z, X' = T^2, Z' = T Z^2 and
    // L' = (X Z)^2 + X' + T L Z + Z'. No exception on points of odd order.
    // Two passes of four products each.
    static Projective Double(const Projective& p) {
        E first[4];  // L Z, X Z, L^2, Z^2
        {
            const E a[4] = {p.L, p.X, p.L, p.Z}, b[4] = {p.Z, p.Z, p.L, p.Z};
            F::template MultiplyTogether<2>(first, a, b);
        }
        const E t = F::Add(first[2], first[0]);
        E second[4];  // T Z^2 = Z', T L Z, X', (X Z)^2
        {
            const E a[4] = {t, t, t, first[1]}, b[4] = {first[3], first[0], t, first[1]};
            F::template MultiplyTogether<2>(second, a, b);
        }
        return Projective{second[2],
                          F::Add(F::Add(second[3], second[2]), F::Add(second[1], second[0])),
                          second[0]};
    }

    // P + Q, 8M + 2S: with A = L + lambda_Q Z and B = (X + x_Q Z)^2,
    // X' = A^2 X x_Q Z, Z' = A B Z, L' = (A x_Q Z + B)^2 + (L + Z) A B.
    // Right unless P is O or Q, and gives O for -Q. Four passes of two or
    // three products.
    static Projective AddMixed(const Projective& p, const Affine& q, Meeting& meeting) {
        E first[2];  // x_Q Z, lambda_Q Z
        {
            const E a[2] = {q.x, q.l}, b[2] = {p.Z, p.Z};
            F::template MultiplyTogether<0>(first, a, b);
        }
        meeting.a = F::Add(p.L, first[1]);
        meeting.b = F::Add(p.X, first[0]);
        E second[3];  // E = A x_Q Z, X A, B
        {
            const E a[3] = {meeting.a, p.X, meeting.b}, b[3] = {first[0], meeting.a, meeting.b};
            F::template MultiplyTogether<1>(second, a, b);
        }
        const E eb = F::Add(second[0], second[2]);
        E third[3];  // A B, X', (E + B)^2
        {
            const E a[3] = {meeting.a, second[0], eb}, b[3] = {second[2], second[1], eb};
            F::template MultiplyTogether<1>(third, a, b);
        }
        E fourth[2];  // Z', (L + Z) A B
        {
            const E a[2] = {third[0], F::Add(p.L, p.Z)}, b[2] = {p.Z, third[0]};
            F::template MultiplyTogether<0>(fourth, a, b);
        }
        return Projective{third[1], F::Add(third[2], fourth[1]), fourth[0]};
    }
    static Projective AddMixed(const Projective& p, const Affine& q) {
        Meeting meeting;
        return AddMixed(p, q, meeting);
    }

    // P + Q for projective points, neither O and not Q or -Q of each
    // other, 12M + 3S: the mixed formulas with Q = (X2/Z2, L2/Z2), scaled
    // by Z2^4, in four passes.
    static Projective Add(const Projective& p, const Projective& q) {
        E first[4];  // L1 Z2, L2 Z1, X1 Z2, X2 Z1
        {
            const E a[4] = {p.L, q.L, p.X, q.X}, b[4] = {q.Z, p.Z, q.Z, p.Z};
            F::template MultiplyTogether<0>(first, a, b);
        }
        const E a = F::Add(first[0], first[1]);
        const E half_b = F::Add(first[2], first[3]);
        E second[4];  // X1 Z2 X2 Z1, Z1 Z2, B, A^2
        {
            const E x[4] = {first[2], p.Z, half_b, a}, y[4] = {first[3], q.Z, half_b, a};
            F::template MultiplyTogether<2>(second, x, y);
        }
        E third[4];  // A B, A X2 Z1, X', (L1 + Z1) Z2
        {
            const E x[4] = {a, a, second[3], F::Add(p.L, p.Z)},
                    y[4] = {second[2], first[3], second[0], q.Z};
            F::template MultiplyTogether<0>(third, x, y);
        }
        const E e = F::Add(third[1], second[2]);
        E fourth[3];  // Z', A B (L1 + Z1) Z2, (A X2 Z1 + B)^2
        {
            const E x[3] = {third[0], third[0], e}, y[3] = {second[1], third[3], e};
            F::template MultiplyTogether<1>(fourth, x, y);
        }
        return Projective{third[2], F::Add(fourth[2], fourth[1]), fourth[0]};
    }

    // P + Q for public points, with every case.
    static Projective AddMixedChecked(const Projective& p, const Affine& q) {
        if (IsInfinity(p)) return Lift(q);
        Meeting meeting;
        const Projective sum = AddMixed(p, q, meeting);
        if (!IsZero(meeting.b)) return sum;
        return IsZero(meeting.a) ? Double(Lift(q)) : Infinity();
    }

    // P + Q for public projective points, 12M + 3S: the mixed formulas with
    // Q = (X2/Z2, L2/Z2), scaled by Z2^4.
    static Projective AddChecked(const Projective& p, const Projective& q) {
        if (IsInfinity(p)) return q;
        if (IsInfinity(q)) return p;
        const E a = F::Add(F::Multiply(p.L, q.Z), F::Multiply(q.L, p.Z));
        const E x1z2 = F::Multiply(p.X, q.Z);
        const E x2z1 = F::Multiply(q.X, p.Z);
        const E bh = F::Add(x1z2, x2z1);
        if (IsZero(bh)) return IsZero(a) ? Double(p) : Infinity();
        const E b = F::Square(bh);
        const E ab = F::Multiply(a, b);
        return Projective{F::Multiply(F::Square(a), F::Multiply(x1z2, x2z1)),
                          F::Add(F::Square(F::Add(F::Multiply(a, x2z1), b)),
                                 F::Multiply(F::Multiply(F::Add(p.L, p.Z), ab), q.Z)),
                          F::Multiply(ab, F::Multiply(p.Z, q.Z))};
    }

    // 1/a, and 0 for 0, with the runs of 63 and 127 squarings taken from the
    // tables' linear maps.
    static E Invert(const E& a, const CurveTables& tables) {
        return FieldInvertWith<F>(a, [&tables](const E& x, int k) {
            if (k == 63) return F::ApplyMap(tables.square_63, x);
            if (k == 127) return F::ApplyMap(tables.square_127, x);
            return FieldSquareTimes<F>(x, k);
        });
    }

    // The same for public values, reading the maps' rows directly.
    static E InvertPublic(const E& a, const CurveTables& tables) {
        return FieldInvertWith<F>(a, [&tables](const E& x, int k) {
            if (k != 63 && k != 127) return FieldSquareTimes<F>(x, k);
            FieldElement bits;
            F::Store(bits, x);
            return F::Load(
                FieldApplyPublicMap(k == 63 ? tables.square_63 : tables.square_127, bits));
        });
    }

    // O becomes (0, 0), as 1/0 comes out 0.
    static Affine ToAffine(const Projective& p, const CurveTables& tables) {
        const E inverse = Invert(p.Z, tables);
        E r[2];
        const E a[2] = {p.X, p.L}, b[2] = {inverse, inverse};
        F::template MultiplyTogether<0>(r, a, b);
        return Affine{r[0], r[1]};
    }

    // Public points, none O, with one inversion for all (Montgomery's trick):
    // after the running products of the Z, each inverse is the inverse of
    // the whole product times the product of the others.
    template <int kCount>
    static void ToAffineTogether(AffinePoint (&out)[kCount], const Projective (&in)[kCount]) {
        E running[kCount];
        running[0] = in[0].Z;
        for (int i = 1; i < kCount; ++i) running[i] = F::Multiply(running[i - 1], in[i].Z);
        E inverse = FieldInvert<F>(running[kCount - 1]);
        for (int i = kCount - 1; i >= 0; --i) {
            const E mine = i > 0 ? F::Multiply(inverse, running[i - 1]) : inverse;
            if (i > 0) inverse = F::Multiply(inverse, in[i].Z);
            Store(out[i], Affine{F::Multiply(in[i].X, mine), F::Multiply(in[i].L, mine)});
        }
    }

    static Affine Frobenius(const Affine& p) {
        E coordinates[2] = {p.x, p.l};
        FieldFrobeniusTogether<F>(coordinates);
        return Affine{coordinates[0], coordinates[1]};
    }

    // The comb's term for window v: (2 e + 1) 2^(5 j) G, negated for the
    // lower half of v, read by scanning the whole row: exactly one entry
    // passes its mask.
    static Affine CombTerm(const AffinePoint (&row)[kCombEntries], uint32_t v) {
        const uint32_t negative = MaskOfBit(1u ^ (v >> (kCombWindowBits - 1)));
        const uint32_t entry = (v ^ negative) & (kCombEntries - 1);
        Affine term{F::Zero(), F::Zero()};
        for (uint32_t e = 0; e < kCombEntries; ++e) {
            const uint32_t mask = MaskIfEqual(e, entry);
            term.x = F::Add(term.x, F::Mask(mask, F::Load(row[e].x)));
            term.l = F::Add(term.l, F::Mask(mask, F::Load(row[e].lambda)));
        }
        term.l = F::Add(term.l, F::Mask(negative, F::One()));
        return term;
    }

    // k G for a secret k below n, by the comb: the sum of the first 48
    // terms, which no partial sum can meet (a sum of 48 terms stays below
    // 2^240 < n in size), and the last, which may meet that sum; there the
    // doubling is taken by a mask.
    static void BaseMultiply(AffinePoint& r, const Uint256& k, const CurveTables& tables) {
        uint8_t windows[kCombWindows];
        CombWindows(windows, k);
        Projective sum;
        if constexpr (F::kLanesAtOnce) {
            sum = CombSumInLanes(windows, tables);
        } else {
            sum = CombSum(windows, tables);
        }
        const Affine last = CombTerm(tables.comb[kCombWindows - 1], windows[kCombWindows - 1]);
        Meeting meeting;
        const Projective added = AddMixed(sum, last, meeting);
        const uint32_t met = MaskIfZero(meeting.a) & MaskIfZero(meeting.b);
        Store(r, ToAffine(Select(met, Double(Lift(last)), added), tables));
        Wipe(windows, sizeof windows);
    }

    static Projective CombSum(const uint8_t (&windows)[kCombWindows], const CurveTables& tables) {
        Projective sum = Lift(CombTerm(tables.comb[0], windows[0]));
        for (int j = 1; j < kCombWindows - 1; ++j) {
            sum = AddMixed(sum, CombTerm(tables.comb[j], windows[j]));
        }
        return sum;
    }

    // The same four terms at a time, on a field that works four lanes at
    // once: lane l sums the terms of windows l, l + 4, ..., l + 44, and the
    // four sums s_l are added up at the end. Nothing meets what it is added
    // to: in a lane each term outgrows the sum before it, s_0 is odd and s_1
    // 32 times an odd number, s_2 and s_3 are 2^10 and 2^15 times odd ones,
    // so s_0 + s_1 is odd and s_2 + s_3 2^10 times an odd number; and no sum
    // reaches n in size.
    // (A template, so that only a field with lanes builds the curve on its
    // Quads.)
    template <class Lanes = Curve<QuadField<F>>>
    static Projective CombSumInLanes(const uint8_t (&windows)[kCombWindows],
                                     const CurveTables& tables) {
        typename Lanes::Projective sums = Lanes::Lift(CombTerms<Lanes>(windows, 0, tables));
        for (int j = 4; j < kCombWindows - 1; j += 4) {
            sums = Lanes::AddMixed(sums, CombTerms<Lanes>(windows, j, tables));
        }
        // s_0 + s_1 and s_2 + s_3 in lanes 0 and 1, then their sum in lane 0.
        const typename Lanes::Projective pairs =
            Lanes::Add(PickPoint<0, 2, 0, 2>(sums), PickPoint<1, 3, 1, 3>(sums));
        const typename Lanes::Projective total = Lanes::Add(pairs, PickPoint<1, 1, 1, 1>(pairs));
        return Projective{F::template Lane<0>(total.X), F::template Lane<0>(total.L),
                          F::template Lane<0>(total.Z)};
    }

    // The terms of windows j .. j + 3, in lanes 0 .. 3.
    template <class Lanes>
    static typename Lanes::Affine CombTerms(const uint8_t (&windows)[kCombWindows], int j,
                                            const CurveTables& tables) {
        Affine t[4];
        for (int l = 0; l < 4; ++l) t[l] = CombTerm(tables.comb[j + l], windows[j + l]);
        return {F::Gather(t[0].x, t[1].x, t[2].x, t[3].x),
                F::Gather(t[0].l, t[1].l, t[2].l, t[3].l)};
    }

    template <int i0, int i1, int i2, int i3, class P>
    static P PickPoint(const P& p) {
        return P{F::template Pick<i0, i1, i2, i3>(p.X, p.X),
                 F::template Pick<i0, i1, i2, i3>(p.L, p.L),
                 F::template Pick<i0, i1, i2, i3>(p.Z, p.Z)};
    }

    // x(k P) for a secret k below n, by the Montgomery ladder on x and Z
    // alone (Lopez and Dahab): 241 steps of one addition and one doubling,
    // their order chosen by masked swaps. The state (x1, x2, z1, z2) stays
    // in the four lanes of a Quad, and each step is three passes of
    // products, four, four and two.
    static void Ladder(FieldElement& x_out, const Uint256& k, const FieldElement& base_x,
                       const CurveTables& tables) {
        Uint256 scalar = LadderScalar(k);
        const E x = F::Load(base_x);
        const E c = F::Load(tables.sqrt_b);
        const E x_squared = F::Square(x);
        // x2 = x^4 + b, z2 = x^2.
        Quad s = F::Gather(x, F::Square(F::Add(x_squared, c)), F::One(), x_squared);
        const Quad zero = F::Gather(F::Zero(), F::Zero(), F::Zero(), F::Zero());
        const Quad constants = F::Gather(x, F::Zero(), c, F::Zero());
        uint32_t swapped = 0;
        for (int i = kLadderTopBit - 1; i >= 0; --i) {
            const uint32_t bit = Uint256Bit(scalar, i);
            // t1 = x1 z2, t2 = x2 z1, xx = x1^2, zz = z1^2, from the state
            // with its pairs swapped or not, (x2, x1, z2, z1) or (x1, x2,
            // z1, z2).
            const uint32_t swap = MaskOfBit(bit ^ swapped);
            swapped = bit;
            const Quad first = F::template MultiplyLanes<0xF, 0xC>(
                F::SelectLanes(swap, F::template Pick<1, 0, 1, 3>(s, s),
                               F::template Pick<0, 1, 0, 2>(s, s)),
                F::SelectLanes(swap, F::template Pick<2, 3, 1, 3>(s, s),
                               F::template Pick<3, 2, 0, 2>(s, s)));
            // t1 t2, z1 := xx zz, c zz, z2 := (t1 + t2)^2.
            const Quad t2 = F::template Pick<4, 4, 4, 1>(first, zero);
            const Quad second = F::template MultiplyLanes<0xF, 0x8>(
                F::AddLanes(F::template Pick<0, 2, 6, 0>(first, constants), t2),
                F::AddLanes(F::template Pick<1, 3, 3, 0>(first, first), t2));
            // With u = xx + c zz in lane 2: x z2 and x1 := u^2.
            const Quad u = F::AddLanes(first, second);
            const Quad third =
                F::template MultiplyLanes<0x3, 0x2>(F::template Pick<4, 2, 2, 2>(u, constants),
                                                    F::template Pick<7, 2, 2, 2>(u, second));
            // x2 := x z2 + t1 t2.
            s = F::AddLanes(F::template Pick<1, 0, 5, 7>(third, second),
                            F::template Pick<0, 4, 0, 0>(zero, second));
        }
        s = F::SelectLanes(MaskOfBit(swapped), F::template Pick<1, 0, 3, 2>(s, s), s);
        F::Store(x_out,
                 F::Multiply(F::template Lane<0>(s), Invert(F::template Lane<2>(s), tables)));
        WipeRecord(scalar);
    }

    // The curve in (x, lambda): (lambda^2 + lambda) x^2 = x^4 + b, so lambda
    // solves lambda^2 + lambda = x^2 + b/x^2, by the half-trace
    // H(beta) = sum of beta^(4^i), i = 0 .. 127; of its two roots the y-bit
    // Tr(lambda + x) picks one.
    static Unpacked Unpack(AffinePoint& p, const Uint256& tower_x, uint32_t ybit,
                           const CurveTables& tables) {
        FieldElement x_stored = FieldFromPublicTower(tower_x);
        if (FieldMaskIfZero(x_stored)) return ybit ? Unpacked::kHalfPoint : Unpacked::kInfinity;
        const E x = F::Load(x_stored);
        const E x2 = F::Square(x);
        const E beta = F::Add(x2, F::Multiply(F::Load(tables.b), InvertPublic(x2, tables)));
        FieldElement stored;
        F::Store(stored, beta);
        if (FieldTrace(stored) != 0) return Unpacked::kNoPoint;
        E lambda = F::Load(FieldApplyPublicMap(tables.half_trace, stored));
        F::Store(stored, F::Add(lambda, x));
        if (FieldTrace(stored) != ybit) lambda = F::Add(lambda, F::One());
        p.x = x_stored;
        F::Store(p.lambda, lambda);
        return Unpacked::kPoint;
    }

    // The subgroup of order n is where P + phi(P) + ... + phi^16(P) = O:
    // phi^17 = 1 and phi - 1 has the cofactor's norm.
    //
    // The sums have no lambda for (0, sqrt b), the point of order 2: the
    // formulas leave it as X = Z = 0, where O is Z = 0 alone. A partial sum
    // that reaches it shows p outside the subgroup, for within p's orbit
    // only the points of the curve over GF(2^15) can add up to it.
    static bool OrbitInSubgroup(PointOrbit& orbit, const AffinePoint& p) {
        Affine point = Load(p);
        orbit.point[0] = p;
        Projective sum = Lift(point);
        for (int i = 1; i < kOrbitSize; ++i) {
            point = Frobenius(point);
            Store(orbit.point[i], point);
            sum = AddMixedChecked(sum, point);
            if (IsHalfPoint(sum)) return false;
        }
        return IsInfinity(sum);
    }

    static bool IsHalfPoint(const Projective& p) { return IsZero(p.Z) && IsZero(p.X); }

    // s G + r Q for public s and r below n, from the phi-adic digits of
    // both: s's in non-adjacent forms of width 7 over the multiples of G's
    // orbit in the tables, r's in plain non-adjacent forms over Q's orbit,
    // all sharing one chain of 17 doublings.
    static void JointMultiply(FieldElement& x, const Uint256& s, const Uint256& r,
                              const PointOrbit& q, const CurveTables& tables) {
        int32_t s_digits[kOrbitSize], r_digits[kOrbitSize];
        PhiDigits(s_digits, s);
        PhiDigits(r_digits, r);
        Digits digits;
        for (int i = 0; i < kOrbitSize; ++i) {
            NonAdjacentForm(digits.s[i], s_digits[i], kPhiBaseWidth);
            NonAdjacentForm(digits.r[i], r_digits[i], 2);
        }
        Projective sum;
        if constexpr (F::kLanesAtOnce) {
            sum = JointSumInLanes(digits, q, tables);
        } else {
            sum = JointSum(digits, q, tables);
        }
        F::Store(x, F::Multiply(sum.X, InvertPublic(sum.Z, tables)));
    }

    // |digit| < 2^16 has a non-adjacent form of at most 17 places.
    static constexpr int kNafPlaces = 17;

    struct Digits {
        int8_t s[kOrbitSize][kNafPlaces], r[kOrbitSize][kNafPlaces];
    };
    // The terms that one place adds, in order.
    struct PlaceTerms {
        Affine term[2 * kOrbitSize];
        int count;
    };

    static void TermsAt(PlaceTerms& terms, int place, const Digits& digits, const PointOrbit& q,
                        const CurveTables& tables) {
        terms.count = 0;
        for (int i = 0; i < kOrbitSize; ++i) {
            if (const int d = digits.s[i][place]) {
                const Affine term = Load(tables.phi_base[i][(d > 0 ? d : -d) / 2]);
                terms.term[terms.count++] = d > 0 ? term : Negated(term);
            }
            if (const int d = digits.r[i][place]) {
                const Affine term = Load(q.point[i]);
                terms.term[terms.count++] = d > 0 ? term : Negated(term);
            }
        }
    }

    static Projective JointSum(const Digits& digits, const PointOrbit& q,
                               const CurveTables& tables) {
        Projective sum = Infinity();
        PlaceTerms terms;
        for (int place = kNafPlaces - 1; place >= 0; --place) {
            if (!IsInfinity(sum)) sum = Double(sum);
            TermsAt(terms, place, digits, q, tables);
            for (int k = 0; k < terms.count; ++k) sum = AddMixedChecked(sum, terms.term[k]);
        }
        return sum;
    }

    // The same on a field that works four lanes at once: a place's terms go
    // to the lanes in turn, four at a time, each lane its own sum, doubled
    // all at once; the four sums are added up at the end. The values are
    // public, so a lane that is O, gets no term or meets its term is put
    // right by itself.
    template <class Lanes = Curve<QuadField<F>>>
    static Projective JointSumInLanes(const Digits& digits, const PointOrbit& q,
                                      const CurveTables& tables) {
        typename Lanes::Projective sums = Lanes::Infinity();
        bool empty[4] = {true, true, true, true};
        PlaceTerms terms;
        for (int place = kNafPlaces - 1; place >= 0; --place) {
            sums = Lanes::Double(sums);
            TermsAt(terms, place, digits, q, tables);
            for (int k = 0; k < terms.count; k += 4) {
                AddToLanes<Lanes>(sums, empty, terms.term + k,
                                  terms.count - k < 4 ? terms.count - k : 4);
            }
        }
        Projective lanes[4];
        Spread<Lanes>(lanes, sums);
        Projective total = Infinity();
        for (const Projective& lane : lanes) total = AddChecked(total, lane);
        return total;
    }

    // terms[l] added to lane l for l < count.
    template <class Lanes>
    static void AddToLanes(typename Lanes::Projective& sums, bool (&empty)[4], const Affine* terms,
                           int count) {
        // Lanes past count add their first term, and are then left as they were.
        const Affine& t0 = terms[0];
        const Affine& t1 = count > 1 ? terms[1] : t0;
        const Affine& t2 = count > 2 ? terms[2] : t0;
        const Affine& t3 = count > 3 ? terms[3] : t0;
        const typename Lanes::Affine quad{F::Gather(t0.x, t1.x, t2.x, t3.x),
                                          F::Gather(t0.l, t1.l, t2.l, t3.l)};
        typename Lanes::Meeting meeting;
        const typename Lanes::Projective added = Lanes::AddMixed(sums, quad, meeting);
        const bool met[4] = {
            IsZero(F::template Lane<0>(meeting.b)), IsZero(F::template Lane<1>(meeting.b)),
            IsZero(F::template Lane<2>(meeting.b)), IsZero(F::template Lane<3>(meeting.b))};
        bool plain = count == 4;
        for (int l = 0; l < 4; ++l) plain = plain && !empty[l] && !met[l];
        if (plain) {
            sums = added;
            return;
        }
        Projective before[4], after[4];
        Spread<Lanes>(before, sums);
        Spread<Lanes>(after, added);
        for (int l = 0; l < 4; ++l) {
            if (l >= count) {
                after[l] = before[l];
            } else if (empty[l]) {
                after[l] = Lift(terms[l]);
                empty[l] = false;
            } else if (met[l]) {
                // Its term's negative leaves the lane O again, which the
                // formulas take for no point: its next term starts it anew.
                after[l] = AddMixedChecked(before[l], terms[l]);
                empty[l] = IsInfinity(after[l]);
            }
        }
        sums =
            typename Lanes::Projective{F::Gather(after[0].X, after[1].X, after[2].X, after[3].X),
                                       F::Gather(after[0].L, after[1].L, after[2].L, after[3].L),
                                       F::Gather(after[0].Z, after[1].Z, after[2].Z, after[3].Z)};
    }

    template <class Lanes>
    static void Spread(Projective (&out)[4], const typename Lanes::Projective& p) {
        out[0] = Projective{F::template Lane<0>(p.X), F::template Lane<0>(p.L),
                            F::template Lane<0>(p.Z)};
        out[1] = Projective{F::template Lane<1>(p.X), F::template Lane<1>(p.L),
                            F::template Lane<1>(p.Z)};
        out[2] = Projective{F::template Lane<2>(p.X), F::template Lane<2>(p.L),
                            F::template Lane<2>(p.Z)};
        out[3] = Projective{F::template Lane<3>(p.X), F::template Lane<3>(p.L),
                            F::template Lane<3>(p.Z)};
    }

    // The width-w non-adjacent form: odd digits below 2^(w-1) in size, each
    // followed by at least w - 1 zeros.
    static void NonAdjacentForm(int8_t (&naf)[kNafPlaces], int32_t digit, int width) {
        const int32_t modulus = 1 << width;
        for (int place = 0; place < kNafPlaces; ++place) {
            int32_t d = 0;
            if (digit & 1) {
                d = digit & (modulus - 1);
                if (d >= modulus / 2) d -= modulus;
                digit -= d;
            }
            naf[place] = static_cast<int8_t>(d);
            digit /= 2;
        }
    }

    // The constants and the comb's table, from the domain parameters.
    static void BuildTables(CurveTables& tables) {
        tables.b = FieldFromTower(Uint256{{kCurveB}});
        F::Store(tables.sqrt_b, FieldSquareTimes<F>(F::Load(tables.b), 254));
        const FieldElement gx = FieldFromTowerCoefficients(kBasePointX);
        const FieldElement gy = FieldFromTowerCoefficients(kBasePointY);
        const E x = F::Load(gx);
        tables.base.x = gx;
        F::Store(tables.base.lambda, F::Add(x, F::Multiply(F::Load(gy), FieldInvert<F>(x))));

        // Row j: the odd multiples of P_j = 2^(5 j) G, P_(j+1) = 32 P_j.
        Projective rows[kCombEntries];
        Projective p = Lift(Load(tables.base));
        for (int j = 0; j < kCombWindows; ++j) {
            const Projective twice = Double(p);
            rows[0] = p;
            for (int e = 1; e < kCombEntries; ++e) rows[e] = AddChecked(rows[e - 1], twice);
            ToAffineTogether(tables.comb[j], rows);
            for (int i = 0; i < kCombWindowBits; ++i) p = Double(p);
        }

        // Row i of the orbit's table: the odd multiples of phi^i(G).
        Projective multiples[kPhiBaseEntries];
        const Projective g = Lift(Load(tables.base));
        const Projective twice_g = Double(g);
        multiples[0] = g;
        for (int e = 1; e < kPhiBaseEntries; ++e) {
            multiples[e] = AddChecked(multiples[e - 1], twice_g);
        }
        ToAffineTogether(tables.phi_base[0], multiples);
        for (int i = 1; i < kOrbitSize; ++i) {
            for (int e = 0; e < kPhiBaseEntries; ++e) {
                Store(tables.phi_base[i][e], Frobenius(Load(tables.phi_base[i - 1][e])));
            }
        }

        // The runs of squarings: 63 of them for each z^i, then that map
        // twice and one squaring more.
        for (int i = 0; i < 256; ++i) {
            FieldElement power{};
            power.w[i / 64] = uint64_t{1} << (i % 64);
            F::Store(tables.square_63[i], FieldSquareTimes<F>(F::Load(power), 63));
        }
        for (int i = 0; i < 256; ++i) {
            const E twice = F::ApplyMap(tables.square_63, F::Load(tables.square_63[i]));
            F::Store(tables.square_127[i], F::Square(twice));
        }

        // H(z^(2 i)) = H(z^i)^2, so only the odd powers need the chain.
        for (int i = 0; i < 256; ++i) {
            E h;
            if (i % 2 == 0 && i > 0) {
                h = F::Square(F::Load(tables.half_trace[i / 2]));
            } else {
                FieldElement power{};
                power.w[i / 64] = uint64_t{1} << (i % 64);
                const E beta = F::Load(power);
                h = beta;
                for (int k = 0; k < 127; ++k) h = F::Add(F::Square(F::Square(h)), beta);
            }
            F::Store(tables.half_trace[i], h);
        }
    }

    static constexpr CurveEngine Engine() {
        return CurveEngine{BaseMultiply,    Ladder,        Unpack,
                           OrbitInSubgroup, JointMultiply, BuildTables};
    }
};

}  // namespace
}  // namespace vorncrypt

#endif
