// The fixture and checks of the differential tests: the library's layer and
// the reference called on the same inputs must write the same words.
#ifndef VORNCRYPT_TESTS_DIFFERENTIAL_DIFFERENTIAL_H
#define VORNCRYPT_TESTS_DIFFERENTIAL_DIFFERENTIAL_H

#include <gtest/gtest.h>

#include "differential/operations.h"
#include "pk/pk.h"
#include "reference/field_tables.h"

namespace vorncrypt::differential {

// The reference's tables and the library's, built by whichever engine
// PublicKeyInit picks.
class Differential : public WithFieldTables {
protected:
    static void SetUpTestSuite() {
        WithFieldTables::SetUpTestSuite();
        ASSERT_EQ(PublicKeyInit(), 0);
    }
    static void TearDownTestSuite() { PublicKeyQuit(); }
};

// call(operations, records) on both sides, from the same start.
template <class Call>
void ExpectSame(Call call, const Records& start = Unwritten()) {
    const BothSides both = RunBoth(start, call);
    EXPECT_EQ(both.library, both.reference);
}

// One export each, its outputs in records that start unwritten.
inline void ExpectSameKey(const BigNumber& d) {
    ExpectSame(
        [&](const PublicKeyOperations& op, Records& out) { op.make_public_key(out.number[0], d); });
}

inline void ExpectSameTransport(const BigNumber& q, const BigNumber& e) {
    ExpectSame([&](const PublicKeyOperations& op, Records& out) {
        out.number[1] = e;
        op.encode_secret(q, out.number[0], out.number[1]);
    });
}

inline void ExpectSameReceipt(const BigNumber& d, const BigNumber& message) {
    ExpectSame([&](const PublicKeyOperations& op, Records& out) {
        op.decode_secret(d, message, out.number[0]);
    });
}

inline void ExpectSameSignature(const BigNumber& d, const BigNumber& k, const BigNumber& m,
                                const Records& start = Unwritten()) {
    ExpectSame([&](const PublicKeyOperations& op, Records& out) { op.sign(d, k, m, out.pair); },
               start);
}

// Verify and DecodePublic.
inline void ExpectSameCheck(const BigNumber& q, const BigNumber& m, const NumberPair& pair) {
    ExpectSame([&](const PublicKeyOperations& op, Records& out) {
        out.result = op.verify(q, m, pair);
        op.recover(q, out.number[0], pair);
    });
}

}  // namespace vorncrypt::differential

#endif
