// Inversion by the extended Euclidean algorithm on polynomials over
// GF(2^15): far cheaper here than an exponentiation, and the curve needs
// one inverse per point addition and doubling.
#include "reference/field.h"

namespace vorncrypt::reference {
namespace {

// The logs of an element's coefficients, taken once for all the steps that
// subtract multiples of it: each step then costs one lookup a term.
struct CoefficientLogs {
    int count;
    uint16_t log[kFieldElementWords];
};

void TakeLogs(CoefficientLogs& logs, const FieldElement& p) {
    logs.count = p.word[0];
    for (int i = 1; i <= logs.count; ++i) logs.log[i] = LogTable[p.word[i]];
}

// a := a + c * t^j * b with c = a^log_c, normalised.
void AddShiftedMultiple(FieldElement& a, uint32_t log_c, int j, const CoefficientLogs& b) {
    while (a.word[0] < b.count + j) a.word[++a.word[0]] = 0;
    for (int i = b.count; i >= 1; --i) a.word[i + j] ^= ExpOfLogSum(b.log[i], log_c);
    while (a.word[0] > 0 && a.word[a.word[0]] == 0) --a.word[0];
}

// The field polynomial t^17 + t^3 + 1 as an unreduced element.
void SetFieldPolynomial(FieldElement& g) {
    for (int i = 1; i <= kFieldDegree + 1; ++i) g.word[i] = 0;
    g.word[0] = kFieldDegree + 1;
    g.word[1] = 1;
    g.word[4] = 1;
    g.word[kFieldDegree + 1] = 1;
}

// Cancels top coefficients of `reduced` with shifted multiples of `by`
// until it is the shorter, and applies each step to the cofactor that
// tracks it. `by` has a term in t, so `reduced`, prime to it, never
// vanishes.
void ReduceBy(FieldElement& reduced, FieldElement& cofactor, const FieldElement& by,
              const FieldElement& by_cofactor) {
    CoefficientLogs by_logs;
    CoefficientLogs by_cofactor_logs;
    TakeLogs(by_logs, by);
    TakeLogs(by_cofactor_logs, by_cofactor);
    const uint32_t log_top = LogTable[by.word[by.word[0]]];
    while (reduced.word[0] >= by_logs.count) {
        const int shift = reduced.word[0] - by_logs.count;
        // log(top(reduced) / top(by)), kept below the group's order so that
        // its sum with a coefficient's log stays inside the table's powers.
        uint32_t log_alpha = LogTable[reduced.word[reduced.word[0]]] + kSubfieldOrder - log_top;
        if (log_alpha >= kSubfieldOrder) log_alpha -= kSubfieldOrder;
        AddShiftedMultiple(reduced, log_alpha, shift, by_logs);
        AddShiftedMultiple(cofactor, log_alpha, shift, by_cofactor_logs);
    }
}

}  // namespace

void FieldDivideSmall(FieldElement& p, uint16_t c) {
    const uint32_t log_c = LogTable[c];
    if (log_c == kLogOfZero) return;
    const uint32_t log_inverse = kSubfieldOrder - log_c;
    for (int i = p.word[0]; i >= 1; --i) p.word[i] = ExpOfLogSum(LogTable[p.word[i]], log_inverse);
}

// Keeps b * a = f and c * a = g modulo the field polynomial while f and g
// take turns being reduced by each other; whichever reaches a constant
// first, divided by that constant, gives the inverse.
int FieldInvert(FieldElement& b, const FieldElement& a) {
    if (FieldIsZero(a)) return 1;
    FieldSetSmall(b, 1);
    if (FieldCount(a) == 1) {
        FieldDivideSmall(b, a.word[1]);
        return 0;
    }
    FieldElement c;
    FieldElement f;
    FieldElement g;
    FieldSetSmall(c, 0);
    FieldCopy(f, a);
    SetFieldPolynomial(g);
    for (;;) {
        ReduceBy(g, c, f, b);
        if (FieldCount(g) == 1) {
            FieldDivideSmall(c, g.word[1]);
            FieldCopy(b, c);
            return 0;
        }
        ReduceBy(f, b, g, c);
        if (FieldCount(f) == 1) {
            FieldDivideSmall(b, f.word[1]);
            return 0;
        }
    }
}

}  // namespace vorncrypt::reference
