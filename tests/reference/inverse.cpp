// Inversion by the extended Euclidean algorithm on polynomials over
// GF(2^15): far cheaper here than an exponentiation, and the curve needs
// one inverse per point addition and doubling.
#include "reference/field.h"

namespace vorncrypt::reference {
namespace {

// x / y for non-zero subfield elements.
uint16_t SubfieldQuotient(uint16_t x, uint16_t y) {
    return ExpOfLogSum(LogTable[x], kSubfieldOrder - LogTable[y]);
}

uint16_t TopCoefficient(const FieldElement& p) { return p.word[p.word[0]]; }

// The field polynomial t^17 + t^3 + 1 as an unreduced element.
void SetFieldPolynomial(FieldElement& g) {
    for (int i = 1; i <= kFieldDegree + 1; ++i) g.word[i] = 0;
    g.word[0] = kFieldDegree + 1;
    g.word[1] = 1;
    g.word[4] = 1;
    g.word[kFieldDegree + 1] = 1;
}

// Cancels the top coefficient of `reduced` with a shifted multiple of
// `by`, and applies the same step to the cofactor that tracks it.
void EuclidStep(FieldElement& reduced, FieldElement& cofactor, const FieldElement& by,
                const FieldElement& by_cofactor) {
    const int shift = reduced.word[0] - by.word[0];
    const uint16_t alpha = SubfieldQuotient(TopCoefficient(reduced), TopCoefficient(by));
    FieldAddShiftedMultiple(reduced, alpha, shift, by);
    FieldAddShiftedMultiple(cofactor, alpha, shift, by_cofactor);
}

}  // namespace

void FieldDivideSmall(FieldElement& p, uint16_t c) {
    const uint32_t log_c = LogTable[c];
    if (log_c == kLogOfZero) return;
    const uint32_t log_inverse = kSubfieldOrder - log_c;
    for (int i = p.word[0]; i >= 1; --i) p.word[i] = ExpOfLogSum(LogTable[p.word[i]], log_inverse);
}

void FieldAddShiftedMultiple(FieldElement& a, uint16_t c, int j, const FieldElement& b) {
    const uint32_t log_c = LogTable[c];
    while (a.word[0] < b.word[0] + j) a.word[++a.word[0]] = 0;
    for (int i = b.word[0]; i >= 1; --i) a.word[i + j] ^= ExpOfLogSum(LogTable[b.word[i]], log_c);
    while (a.word[0] > 0 && a.word[a.word[0]] == 0) --a.word[0];
}

// Keeps b * a = f and c * a = g modulo the field polynomial while f and g
// take turns being reduced by each other; whichever reaches a constant
// first, divided by that constant, gives the inverse.
int FieldInvert(FieldElement& b, const FieldElement& a) {
    if (FieldIsZero(a)) return 1;
    FieldElement c;
    FieldElement f;
    FieldElement g;
    FieldSetSmall(b, 1);
    FieldSetSmall(c, 0);
    FieldCopy(f, a);
    SetFieldPolynomial(g);
    bool f_is_constant = FieldCount(f) == 1;
    while (!f_is_constant) {
        while (FieldCount(g) >= FieldCount(f)) {
            EuclidStep(g, c, f, b);
            if (FieldCount(g) == 1) break;
        }
        if (FieldCount(g) == 1) break;
        while (FieldCount(f) >= FieldCount(g)) {
            EuclidStep(f, b, g, c);
            if (FieldCount(f) == 1) break;
        }
        f_is_constant = FieldCount(f) == 1;
    }
    if (f_is_constant) {
        FieldDivideSmall(b, f.word[1]);
    } else {
        FieldDivideSmall(c, g.word[1]);
        FieldCopy(b, c);
    }
    FieldClear(c);
    FieldClear(f);
    FieldClear(g);
    return 0;
}

}  // namespace vorncrypt::reference
