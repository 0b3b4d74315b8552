// Signatures of the Nyberg-Rueppel kind in additive form: r = x(k G) + m
// and s = k - d r, both mod n. As s G + r Q = k G for a genuine pair, the
// checker recovers m = r - x(s G + r Q) mod n from the pair and the key.
#include "bignum/ct.h"
#include "bignum/modular.h"
#include "bignum/wipe.h"
#include "curve/engine.h"
#include "curve/order.h"
#include "curve/tables.h"
#include "field/element.h"
#include "pk/boundary.h"
#include "pk/pk.h"
#include "pk/public_key.h"

namespace vorncrypt {
namespace {

// w := r - x(s G + r Q) mod n, where n is added only when r is the
// smaller, so that an r of n or more comes back as it went in, less v.
void Recover(Uint256& w, const Uint256& r, const Uint256& s, const PointOrbit& q,
             const CurveTables& tables) {
    Uint256 s_reduced, r_reduced;
    ModReduce(s_reduced, s, kOrder);
    ModReduce(r_reduced, r, kOrder);
    FieldElement x;
    tables.engine->joint_multiply(x, s_reduced, r_reduced, q, tables);
    Uint256 v;
    ModReduce(v, FieldToTower(x), kOrder);
    Uint256 wrapped;
    const uint32_t borrow = MaskOfBit(Uint256Subtract(w, r, v));
    Uint256Add(wrapped, w, kOrder.m);
    Uint256Select(w, borrow, wrapped, w);
}

// The caller's key and pair as fixed-size copies, and the key's point;
// false when any is invalid, the key unusable or the tables missing.
bool ReadKeyAndPair(PointOrbit& q, Uint256& r, Uint256& s, const BigNumber& public_key,
                    const NumberPair& pair, const CurveTables* tables) {
    return ReadPublicNumber(r, pair.first) && ReadPublicNumber(s, pair.second) &&
           tables != nullptr && ReadPublicKey(q, public_key, *tables);
}

// One-time numbers and keys count modulo n. One that is 0 modulo n would
// make a pair that gives the key away (k = 0: s = -d m) or that anyone can
// make (d = 0), so it gives the all-zero pair, as an invalid input does.
// Should r come out 0, the pair would not depend on d at all: the first
// member is written zero, the second keeps what it held, and the caller
// signs again with another k. Both are decided by masks.
// It runs in a frame of its own below SignValue's, so that the WipeStack
// after it clears what the compiler spilled there too.
__attribute__((noinline)) void MakeSignature(const BigNumber& private_key,
                                             const BigNumber& one_time, const BigNumber& value,
                                             NumberPair& pair) {
    const CurveTables* tables = CurveTablesOrNull();
    Uint256 d, k, m;
    const uint32_t d_fits = ReadSecretNumber(d, private_key);
    const uint32_t k_fits = ReadSecretNumber(k, one_time);
    if (!ReadPublicNumber(m, value) || tables == nullptr) {
        ClearPair(pair);
        WipeRecord(d);
        WipeRecord(k);
        return;
    }
    const BigNumber kept = pair.second;
    ModReduce(d, d, kOrder);
    ModReduce(k, k, kOrder);
    AffinePoint p;
    tables->engine->base_multiply(p, k, *tables);
    Uint256 r, t, s;
    ModReduce(r, FieldToTower(p.x), kOrder);
    ModReduce(m, m, kOrder);
    ModAdd(r, r, m, kOrder);
    ModMultiply(t, d, r, kOrder);
    ModSubtract(s, k, t, kOrder);

    const uint32_t degenerate = ~(d_fits & k_fits) | Uint256MaskIfZero(d) | Uint256MaskIfZero(k);
    const uint32_t r_is_zero = Uint256MaskIfZero(r);
    Uint256Select(r, degenerate, Uint256{}, r);
    Uint256Select(s, degenerate, Uint256{}, s);
    BigNumber second;
    WriteNumber(second, s);
    const uint32_t keep = r_is_zero & ~degenerate;
    for (int i = 0; i < 19; ++i) {
        second.word[i] = static_cast<uint16_t>(Select(keep, kept.word[i], second.word[i]));
    }
    WriteNumber(pair.first, r);
    pair.second = second;
    WipeRecord(d);
    WipeRecord(k);
    WipeRecord(p);
    WipeRecord(t);
    WipeRecord(s);
    WipeRecord(second);
}

}  // namespace

void ClearPair(NumberPair& pair) {
    ClearNumber(pair.first);
    ClearNumber(pair.second);
}

void SignValue(const BigNumber& private_key, const BigNumber& one_time, const BigNumber& value,
               NumberPair& pair) {
    MakeSignature(private_key, one_time, value, pair);
    WipeStack();
}

int VerifySignature(const BigNumber& public_key, const BigNumber& value, const NumberPair& pair) {
    const CurveTables* tables = CurveTablesOrNull();
    PointOrbit q;
    Uint256 r, s, m;
    if (!ReadPublicNumber(m, value) || !ReadKeyAndPair(q, r, s, public_key, pair, tables)) return 0;
    if (Uint256MaskIfZero(r) || !Uint256MaskIfLess(r, kOrder.m) ||
        !Uint256MaskIfLess(s, kOrder.m)) {
        return 0;
    }
    Uint256 w;
    Recover(w, r, s, q, *tables);
    Uint256 difference;
    Uint256Subtract(difference, w, m);
    return Uint256MaskIfZero(difference) & 1;
}

void RecoverValue(const BigNumber& public_key, BigNumber& value, const NumberPair& pair) {
    const CurveTables* tables = CurveTablesOrNull();
    PointOrbit q;
    Uint256 r, s, w{};
    if (ReadKeyAndPair(q, r, s, public_key, pair, tables)) Recover(w, r, s, q, *tables);
    WriteNumber(value, w);
}

}  // namespace vorncrypt
