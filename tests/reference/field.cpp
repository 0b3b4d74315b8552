// Element arithmetic: addition is coefficient-wise XOR, products go through
// the subfield tables, reduction folds t^17 = t^3 + 1.
#include "reference/field.h"

#include <cstring>

namespace vorncrypt::reference {
namespace {

void StripZeroTopCoefficients(FieldElement& r) {
    while (r.word[0] > 0 && r.word[r.word[0]] == 0) --r.word[0];
}

}  // namespace

void FieldClear(FieldElement& p) { std::memset(&p, 0, sizeof p); }

void FieldCopy(FieldElement& destination, const FieldElement& source) {
    for (int i = 0; i <= source.word[0]; ++i) destination.word[i] = source.word[i];
}

void FieldSetSmall(FieldElement& p, uint16_t c) {
    p.word[0] = c != 0;
    p.word[1] = c;
}

int FieldEqual(const FieldElement& p, const FieldElement& q) {
    for (int i = 0; i <= p.word[0]; ++i) {
        if (p.word[i] != q.word[i]) return 0;
    }
    return 1;
}

void FieldAdd(FieldElement& r, const FieldElement& p, const FieldElement& q) {
    const int count_p = p.word[0];
    const int count_q = q.word[0];
    if (count_p != count_q) {
        const FieldElement& longer = count_p > count_q ? p : q;
        const FieldElement& shorter = count_p > count_q ? q : p;
        const int low = shorter.word[0];
        for (int i = 1; i <= low; ++i) r.word[i] = longer.word[i] ^ shorter.word[i];
        for (int i = low + 1; i <= longer.word[0]; ++i) r.word[i] = longer.word[i];
        r.word[0] = longer.word[0];
        return;
    }
    // Equal counts: the sum's count is the highest place where they differ.
    int top = count_p;
    while (top > 0 && p.word[top] == q.word[top]) --top;
    for (int i = top; i >= 1; --i) r.word[i] = p.word[i] ^ q.word[i];
    r.word[0] = static_cast<uint16_t>(top);
}

void FieldReduce(FieldElement& r) {
    const int count = r.word[0];
    // Word i holds t^(i-1) = t^(i-18) * (t^3 + 1).
    for (int i = count; i >= kFieldDegree + 1; --i) {
        const uint16_t x = r.word[i];
        r.word[i - 17] ^= x;
        r.word[i - 14] ^= x;
        r.word[i] = 0;
    }
    if (count > kFieldDegree) {
        r.word[0] = kFieldDegree;
        StripZeroTopCoefficients(r);
    }
}

void FieldMultiply(FieldElement& r, const FieldElement& p, const FieldElement& q) {
    const int count_p = p.word[0];
    const int count_q = q.word[0];
    if (count_p == 0 || count_q == 0) {
        r.word[0] = 0;
        return;
    }
    // One lookup per term in the inner loop: q's logs are taken once.
    uint16_t log_q[kFieldElementWords];
    for (int j = 1; j <= count_q; ++j) log_q[j] = LogTable[q.word[j]];
    const int count = count_p + count_q - 1;
    for (int i = 1; i <= count; ++i) r.word[i] = 0;
    for (int i = count_p; i >= 1; --i) {
        const uint32_t log_p = LogTable[p.word[i]];
        for (int j = count_q; j >= 1; --j) r.word[i + j - 1] ^= ExpOfLogSum(log_p, log_q[j]);
    }
    r.word[0] = static_cast<uint16_t>(count);
    FieldReduce(r);
}

// Squaring is linear in characteristic 2: each coefficient moves to twice
// its degree and is squared, with no cross terms. Working down from the top
// reads every coefficient of p before r overwrites it, so r may be p.
void FieldSquare(FieldElement& r, const FieldElement& p) {
    const int count = p.word[0];
    if (count == 0) {
        r.word[0] = 0;
        return;
    }
    for (int i = count; i >= 1; --i) {
        const uint16_t c = p.word[i];
        r.word[2 * i - 1] = ExpOfLogSum(LogTable[c], LogTable[c]);
        if (i < count) r.word[2 * i] = 0;
    }
    r.word[0] = static_cast<uint16_t>(2 * count - 1);
    FieldReduce(r);
}

}  // namespace vorncrypt::reference
