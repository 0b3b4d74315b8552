// Signatures of the Nyberg-Rueppel kind in additive form: r = x(k G) + m
// and s = k - d r, both mod n. As s G + r Q = k G for a genuine pair, the
// checker recovers m = r - x(s G + r Q) mod n from the pair and the key.
#include "reference/bignum.h"
#include "reference/pk.h"

namespace vorncrypt::reference {
namespace {

// a := a - b, first adding n when b is the larger; b < n. For a below n
// that is a - b mod n.
void SubtractModOrder(BigNumber& a, const BigNumber& b) {
    if (NumCompare(b, a) > 0) NumAdd(a, BaseOrder);
    NumSubtract(a, b);
}

// w := (r - x(s G + r Q)) mod n; false when the key is unusable.
bool RecoverInto(BigNumber& w, const BigNumber& packed_key, const BigNumber& r,
                 const BigNumber& s) {
    CurvePoint q;
    if (!UnpackPublicKey(q, packed_key)) return false;
    CurvePoint p;
    BaseMultiply(p, s);
    PointMultiply(q, r);
    PointAdd(p, q);
    BigNumber v;
    FieldToNumber(p.x, v);
    NumRemainder(v, BaseOrder);
    w = r;
    SubtractModOrder(w, v);
    return true;
}

}  // namespace

// One-time numbers and keys count modulo n; one that is 0 modulo n would
// make a pair that gives the key away (k = 0) or that anyone can make
// (d = 0), so both give the all-zero pair, as invalid input does.
void SignValue(const BigNumber& private_key, const BigNumber& one_time, const BigNumber& value,
               NumberPair& pair) {
    BigNumber d, k, m;
    if (!ReadCallerNumber(d, private_key) || !ReadCallerNumber(k, one_time) ||
        !ReadCallerNumber(m, value)) {
        NumClear(pair.first);
        NumClear(pair.second);
        return;
    }
    NumRemainder(d, BaseOrder);
    NumRemainder(k, BaseOrder);
    if (NumCount(d) == 0 || NumCount(k) == 0) {
        NumClear(pair.first);
        NumClear(pair.second);
        return;
    }
    CurvePoint p;
    BaseMultiply(p, k);
    BigNumber r;
    FieldToNumber(p.x, r);
    NumAdd(r, m);
    NumRemainder(r, BaseOrder);
    NumClear(pair.first);
    NumCopy(pair.first, r);
    // With r = 0 the pair would not depend on d: the caller signs again with
    // another k, and the second member keeps what it held.
    if (NumCount(r) == 0) return;
    BigNumber t;
    NumMulMod(t, d, r, BaseOrder);
    SubtractModOrder(k, t);
    NumClear(pair.second);
    NumCopy(pair.second, k);
}

int VerifySignature(const BigNumber& public_key, const BigNumber& value, const NumberPair& pair) {
    BigNumber key, r, s, m, w;
    if (!ReadCallerNumber(key, public_key) || !ReadCallerNumber(r, pair.first) ||
        !ReadCallerNumber(s, pair.second) || !ReadCallerNumber(m, value)) {
        return 0;
    }
    if (NumCount(r) == 0 || NumCompare(r, BaseOrder) >= 0 || NumCompare(s, BaseOrder) >= 0) {
        return 0;
    }
    if (!RecoverInto(w, key, r, s)) return 0;
    return NumCompare(w, m) == 0;
}

void RecoverValue(const BigNumber& public_key, BigNumber& value, const NumberPair& pair) {
    BigNumber key, r, s, w;
    NumClear(w);
    if (ReadCallerNumber(key, public_key) && ReadCallerNumber(r, pair.first) &&
        ReadCallerNumber(s, pair.second)) {
        if (!RecoverInto(w, key, r, s)) NumClear(w);
    }
    NumClear(value);
    NumCopy(value, w);
}

}  // namespace vorncrypt::reference
