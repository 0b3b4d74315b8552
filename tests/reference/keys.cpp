// Key derivation and the Diffie-Hellman transport of a secret value: with
// Q = d G, the sender keeps x(e Q) and sends e G; the receiver computes
// x(d (e G)), the same value.
#include "reference/bignum.h"
#include "reference/pk.h"

namespace vorncrypt::reference {

void MakePublicKey(BigNumber& public_key, const BigNumber& private_key) {
    BigNumber d;
    if (!ReadCallerNumber(d, private_key)) {
        NumClear(public_key);
        return;
    }
    CurvePoint p;
    BaseMultiply(p, d);
    PointPack(p, public_key);
}

void EncodeSecret(const BigNumber& public_key, BigNumber& message,
                  BigNumber& one_time_in_shared_out) {
    BigNumber e, key;
    CurvePoint q;
    if (!ReadCallerNumber(e, one_time_in_shared_out) || !ReadCallerNumber(key, public_key) ||
        !UnpackPublicKey(q, key)) {
        NumClear(message);
        NumClear(one_time_in_shared_out);
        return;
    }
    CurvePoint p;
    BaseMultiply(p, e);
    PointPack(p, message);
    PointMultiply(q, e);
    FieldToNumber(q.x, one_time_in_shared_out);
}

// Messages outside the subgroup of order n share nothing.
void DecodeSecret(const BigNumber& private_key, const BigNumber& message, BigNumber& shared) {
    BigNumber d, packed;
    const bool valid = ReadCallerNumber(d, private_key) && ReadCallerNumber(packed, message);
    NumClear(shared);
    if (!valid) return;
    CurvePoint p;
    PointUnpack(p, packed);
    CurvePoint check = p;
    PointMultiply(check, BaseOrder);
    if (!PointIsInfinity(check)) return;
    PointMultiply(p, d);
    FieldToNumber(p.x, shared);
}

}  // namespace vorncrypt::reference
