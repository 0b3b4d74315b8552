// The reference field: GF(2^255) as polynomials of degree below 17 in t over
// GF(2^15), modulo t^17 + t^3 + 1, with GF(2^15) = GF(2)[a]/(a^15 + a + 1)
// computed by log and antilog tables. This tower is also the form in which
// field elements cross the library's boundary: FieldToNumber lays the 17
// coefficients' 15 bits side by side, constant coefficient lowest.
//
// An element is a count word and the coefficients of t^0, t^1, ... in words
// 1 .. count. Normalised elements have at most 17 coefficients and a
// non-zero top one; products grow to 33 before they are reduced, hence the
// room for 35.
#ifndef VORNCRYPT_TESTS_REFERENCE_FIELD_H
#define VORNCRYPT_TESTS_REFERENCE_FIELD_H

#include <cstdint>

#include "vorncrypt.h"

namespace vorncrypt::reference {

constexpr uint32_t kSubfieldOrder = 0x7FFF;  // size of the multiplicative group
constexpr uint16_t kSubfieldPolynomial = 0x8003;
// log[0]: twice the group's order, above every true logarithm, so that a
// sum of two logs with a zero among them lands in the zeros at the top of
// ExpOfSumTable.
constexpr uint16_t kLogOfZero = 2 * kSubfieldOrder;
constexpr uint32_t kTableWords = 32768;
constexpr uint32_t kExpOfSumWords = 2 * kLogOfZero + 1;

// exp[i] = a^i and log[exp[i]] = i; filled by BuildFieldTables.
extern uint16_t ExpTable[kTableWords];
extern uint16_t LogTable[kTableWords];
// a^i for every sum i of two logs: a^(i mod 0x7FFF) below kLogOfZero, and
// 0 from there on. Products by logs need neither a reduction of the
// exponent nor a test for zero, so the reference's inner loops do not
// branch on the data, which made them half again as fast.
extern uint16_t ExpOfSumTable[kExpOfSumWords];

void BuildFieldTables();

// Product of two elements given by their logs, zero among them.
inline uint16_t ExpOfLogSum(uint32_t log_x, uint32_t log_y) { return ExpOfSumTable[log_x + log_y]; }

constexpr int kFieldDegree = 17;
constexpr int kFieldElementWords = 36;

struct FieldElement {
    uint16_t word[kFieldElementWords];
};

inline int FieldCount(const FieldElement& p) { return p.word[0]; }
inline bool FieldIsZero(const FieldElement& p) { return p.word[0] == 0; }

void FieldClear(FieldElement& p);
void FieldCopy(FieldElement& destination, const FieldElement& source);
// The element with the one coefficient c (zero when c is 0).
void FieldSetSmall(FieldElement& p, uint16_t c);
int FieldEqual(const FieldElement& p, const FieldElement& q);
// r may be p or q.
void FieldAdd(FieldElement& r, const FieldElement& p, const FieldElement& q);
// r must be neither p nor q.
void FieldMultiply(FieldElement& r, const FieldElement& p, const FieldElement& q);
void FieldReduce(FieldElement& r);
// r may be p.
void FieldSquare(FieldElement& r, const FieldElement& p);

// Every non-zero coefficient divided by the subfield constant c; c = 0
// changes nothing.
void FieldDivideSmall(FieldElement& p, uint16_t c);
// b := 1/a and 0; 1 with b untouched when a is zero. b must not be a.
int FieldInvert(FieldElement& b, const FieldElement& a);
// p := the square root of the subfield constant c (low 15 bits).
void FieldSqrtSmall(FieldElement& p, uint16_t c);
// p := a solution of p^2 + p = q and 0; 1 with p untouched when there is
// none. p must not be q. The other solution is p + 1.
int FieldSolveQuadratic(FieldElement& p, const FieldElement& q);
// Bit 0 of the constant coefficient, which in this basis is the trace.
int FieldLowBit(const FieldElement& p);

// k := sum of p[i] * 2^(15(i-1)): the coefficients' bits back to back.
void FieldToNumber(const FieldElement& p, BigNumber& k);
// p := the element whose coefficients are the 15-bit groups of k. Only
// integers below 2^255 give elements the arithmetic accepts.
void NumberToField(FieldElement& p, const BigNumber& k);

}  // namespace vorncrypt::reference

#endif
