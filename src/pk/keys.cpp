// Key derivation and the Diffie-Hellman transport of a secret value: with
// Q = d G, the sender keeps x(e Q) and sends e G; the receiver computes
// x(d (e G)), the same value.
#include "bignum/bignum.h"
#include "bignum/wipe.h"
#include "curve/compress.h"
#include "curve/domain.h"
#include "field/tables.h"
#include "pk/boundary.h"
#include "pk/pk.h"
#include "pk/points.h"

namespace vorncrypt {

void MakePublicKey(BigNumber& public_key, const BigNumber& private_key) {
    BigNumber d;
    if (!ReadCallerNumber(d, private_key) || !FieldTablesPresent()) {
        NumClear(public_key);
        NumClear(d);
        return;
    }
    CurvePoint p;
    BaseMultiply(p, d);
    PointPack(p, public_key);
    NumClear(d);
}

void EncodeSecret(const BigNumber& public_key, BigNumber& message,
                  BigNumber& one_time_in_shared_out) {
    BigNumber e;
    BigNumber key;
    CurvePoint q;
    const bool valid = ReadCallerNumber(e, one_time_in_shared_out) &&
                       ReadCallerNumber(key, public_key) && FieldTablesPresent() &&
                       UnpackPublicKey(q, key);
    if (!valid) {
        NumClear(message);
        NumClear(one_time_in_shared_out);
        NumClear(e);
        return;
    }
    CurvePoint p;
    BaseMultiply(p, e);
    PointPack(p, message);
    PointMultiply(q, e);
    FieldToNumber(q.x, one_time_in_shared_out);
    NumClear(e);
    WipeRecord(q);
}

// A message outside the subgroup of order n would let a sender learn d
// modulo the small factors of the cofactor from the shared values it gets
// back, so such messages share nothing.
void DecodeSecret(const BigNumber& private_key, const BigNumber& message, BigNumber& shared) {
    BigNumber d;
    BigNumber packed;
    const bool valid = ReadCallerNumber(d, private_key) && ReadCallerNumber(packed, message) &&
                       FieldTablesPresent();
    NumClear(shared);
    if (!valid) {
        NumClear(d);
        return;
    }
    CurvePoint p;
    PointUnpack(p, packed);
    CurvePoint order_check;
    PointCopy(order_check, p);
    PointMultiply(order_check, BaseOrder);
    if (PointIsInfinity(order_check)) {
        PointMultiply(p, d);
        FieldToNumber(p.x, shared);
    }
    NumClear(d);
    WipeRecord(p);
}

}  // namespace vorncrypt
