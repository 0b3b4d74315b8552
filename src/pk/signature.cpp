// Signatures of the Nyberg-Rueppel kind in additive form: r = x(k G) + m
// and s = k - d r, both mod n. As s G + r Q = k G for a genuine pair, the
// checker recovers m = r - x(s G + r Q) mod n from the pair and the key.
#include "bignum/bignum.h"
#include "bignum/wipe.h"
#include "curve/compress.h"
#include "curve/domain.h"
#include "field/tables.h"
#include "pk/boundary.h"
#include "pk/pk.h"
#include "pk/points.h"

namespace vorncrypt {
namespace {

// a := a - b, first adding n when b is the larger; b < n.
void SubtractModOrder(BigNumber& a, const BigNumber& b, const BigNumber& order) {
    if (NumCompare(b, a) > 0) NumAdd(a, order);
    NumSubtract(a, b);
}

// w := (r - x(s G + r Q)) mod n; false when the key is unusable.
bool RecoverInto(BigNumber& w, const BigNumber& packed_key, const BigNumber& r,
                 const BigNumber& s) {
    CurvePoint q;
    if (!UnpackPublicKey(q, packed_key)) return false;
    BigNumber order;
    NumCopy(order, BaseOrder);
    CurvePoint p;
    PointMultiplySum(p, BasePoint, s, q, r);
    BigNumber v;
    FieldToNumber(p.x, v);
    NumRemainder(v, order);
    NumCopy(w, r);
    SubtractModOrder(w, v, order);
    NumClear(v);
    NumClear(order);
    return true;
}

// The caller's key and pair as normalised copies; false when any is invalid
// or the tables are missing.
bool ReadKeyAndPair(BigNumber& key, BigNumber& r, BigNumber& s, const BigNumber& public_key,
                    const NumberPair& pair) {
    const bool read = ReadCallerNumber(key, public_key) && ReadCallerNumber(r, pair.first) &&
                      ReadCallerNumber(s, pair.second);
    return read && FieldTablesPresent();
}

}  // namespace

void ClearPair(NumberPair& pair) {
    NumClear(pair.first);
    NumClear(pair.second);
}

void SignValue(const BigNumber& private_key, const BigNumber& one_time, const BigNumber& value,
               NumberPair& pair) {
    BigNumber d;
    BigNumber k;
    BigNumber m;
    const bool valid = ReadCallerNumber(d, private_key) && ReadCallerNumber(k, one_time) &&
                       ReadCallerNumber(m, value) && FieldTablesPresent();
    if (!valid) {
        ClearPair(pair);
        NumClear(d);
        NumClear(k);
        return;
    }
    BigNumber order;
    NumCopy(order, BaseOrder);
    CurvePoint p;
    BaseMultiply(p, k);
    BigNumber r;
    FieldToNumber(p.x, r);
    NumAdd(r, m);
    NumRemainder(r, order);
    NumClear(pair.first);
    NumCopy(pair.first, r);
    // With r = 0 the pair would not depend on d at all (s = k). The caller
    // sees the zero count and signs again with another k; the second
    // member keeps what it held.
    if (NumCount(r) != 0) {
        BigNumber t;
        NumMulMod(t, d, r, order);
        BigNumber s;
        NumCopy(s, k);
        SubtractModOrder(s, t, order);
        NumClear(pair.second);
        NumCopy(pair.second, s);
        NumClear(t);
        NumClear(s);
    }
    NumClear(order);
    NumClear(r);
    NumClear(d);
    NumClear(k);
    NumClear(m);
    WipeRecord(p);
}

int VerifySignature(const BigNumber& public_key, const BigNumber& value, const NumberPair& pair) {
    BigNumber key, r, s, m, w;
    int result = 0;
    if (ReadKeyAndPair(key, r, s, public_key, pair) && ReadCallerNumber(m, value) &&
        NumCount(r) != 0 && NumCompare(r, BaseOrder) < 0 && NumCompare(s, BaseOrder) < 0 &&
        RecoverInto(w, key, r, s)) {
        result = NumCompare(w, m) == 0;
    }
    NumClear(w);
    return result;
}

void RecoverValue(const BigNumber& public_key, BigNumber& value, const NumberPair& pair) {
    BigNumber key, r, s, w;
    if (!ReadKeyAndPair(key, r, s, public_key, pair) || !RecoverInto(w, key, r, s)) NumClear(w);
    NumClear(value);
    NumCopy(value, w);
    NumClear(w);
}

}  // namespace vorncrypt
