// Key derivation and the Diffie-Hellman transport of a secret value: with
// Q = d G, the sender keeps x(e Q) and sends e G; the receiver computes
// x(d (e G)), the same value.
#include "bignum/ct.h"
#include "bignum/modular.h"
#include "bignum/wipe.h"
#include "curve/compress.h"
#include "curve/order.h"
#include "curve/tables.h"
#include "pk/boundary.h"
#include "pk/pk.h"
#include "pk/public_key.h"

namespace vorncrypt {

int PublicKeyInit() { return BuildCurveTables(); }

void PublicKeyQuit() { FreeCurveTables(); }

namespace {

// Each operation's work runs in a frame of its own, below the operation's,
// so that the WipeStack after it clears what the compiler spilled there as
// well as in the frames of its callees: registers holding pieces of a
// secret, unnamed temporaries. The operation's own frame then holds nothing
// but the references it passes on.

// d = 0 mod n gives 0, the packed O.
__attribute__((noinline)) void DerivePublicKey(BigNumber& public_key,
                                               const BigNumber& private_key) {
    const CurveTables* tables = CurveTablesOrNull();
    if (tables == nullptr) {
        ClearNumber(public_key);
        return;
    }
    Uint256 d;
    const uint32_t fits = ReadSecretNumber(d, private_key);
    ModReduce(d, d, kOrder);
    AffinePoint p;
    tables->engine->base_multiply(p, d, *tables);
    Uint256 packed = PackPoint(p);
    Uint256Select(packed, fits, packed, Uint256{});
    WriteNumber(public_key, packed);
    WipeRecord(d);
    WipeRecord(p);
    WipeRecord(packed);
}

__attribute__((noinline)) void TransportSecret(const BigNumber& public_key, BigNumber& message,
                                               BigNumber& one_time_in_shared_out) {
    const CurveTables* tables = CurveTablesOrNull();
    Uint256 e;
    const uint32_t fits = ReadSecretNumber(e, one_time_in_shared_out);
    PointOrbit q;
    if (tables == nullptr || !ReadPublicKey(q, public_key, *tables)) {
        ClearNumber(message);
        ClearNumber(one_time_in_shared_out);
        WipeRecord(e);
        return;
    }
    ModReduce(e, e, kOrder);
    AffinePoint p;
    tables->engine->base_multiply(p, e, *tables);
    Uint256 packed = PackPoint(p);
    FieldElement x;
    tables->engine->ladder(x, e, q.point[0].x, *tables);
    Uint256 shared = FieldToTower(x);
    Uint256Select(packed, fits, packed, Uint256{});
    Uint256Select(shared, fits, shared, Uint256{});
    WriteNumber(message, packed);
    WriteNumber(one_time_in_shared_out, shared);
    WipeRecord(e);
    WipeRecord(p);
    WipeRecord(packed);
    WipeRecord(x);
    WipeRecord(shared);
}

// A message outside the subgroup of order n would let a sender learn d
// modulo the small factors of the cofactor from the shared values it gets
// back, so such messages share nothing; nor does O.
__attribute__((noinline)) void ReceiveSecret(const BigNumber& private_key, const BigNumber& message,
                                             BigNumber& shared) {
    const CurveTables* tables = CurveTablesOrNull();
    Uint256 d, packed;
    const uint32_t fits = ReadSecretNumber(d, private_key);
    const bool read = ReadPublicNumber(packed, message);
    ClearNumber(shared);
    PointOrbit m;
    if (!read || tables == nullptr || !ReadMessagePoint(m, packed, *tables)) {
        WipeRecord(d);
        return;
    }
    ModReduce(d, d, kOrder);
    FieldElement x;
    tables->engine->ladder(x, d, m.point[0].x, *tables);
    Uint256 value = FieldToTower(x);
    Uint256Select(value, fits, value, Uint256{});
    WriteNumber(shared, value);
    WipeRecord(d);
    WipeRecord(x);
    WipeRecord(value);
}

}  // namespace

void MakePublicKey(BigNumber& public_key, const BigNumber& private_key) {
    DerivePublicKey(public_key, private_key);
    WipeStack();
}

void EncodeSecret(const BigNumber& public_key, BigNumber& message,
                  BigNumber& one_time_in_shared_out) {
    TransportSecret(public_key, message, one_time_in_shared_out);
    WipeStack();
}

void DecodeSecret(const BigNumber& private_key, const BigNumber& message, BigNumber& shared) {
    ReceiveSecret(private_key, message, shared);
    WipeStack();
}

}  // namespace vorncrypt
