// The public-key exports as a host calls them, through the loaded library
// (the DLL under wine), with the reference at hand to work out inputs.
#ifndef VORNCRYPT_TESTS_DIFFERENTIAL_EXPORTS_H
#define VORNCRYPT_TESTS_DIFFERENTIAL_EXPORTS_H

#include <cstring>

#include "loaded_library.h"
#include "reference/field.h"
#include "vorncrypt.h"

namespace vorncrypt::differential {

class Exports : public LoadedLibrary {
protected:
    static void SetUpTestSuite() {
        LoadedLibrary::SetUpTestSuite();
        reference::BuildFieldTables();
    }
    void SetUp() override {
        LoadedLibrary::SetUp();
        ASSERT_EQ(VORNCRYPT_GET(VornCrypt_Init)(), 0);
    }

    static BigNumber PublicKeyOf(const BigNumber& d) {
        BigNumber q = Stale();
        VORNCRYPT_GET(VornCrypt_MakePublicKey)(&q, &d);
        return q;
    }
    static NumberPair Signed(const BigNumber& d, const BigNumber& k, const BigNumber& m) {
        NumberPair pair{Stale(), Stale()};
        VORNCRYPT_GET(VornCrypt_Sign)(&d, &k, &m, &pair);
        return pair;
    }
    static int Verify(const BigNumber& q, const BigNumber& m, const NumberPair& pair) {
        return VORNCRYPT_GET(VornCrypt_Verify)(&q, &m, &pair);
    }
    static BigNumber Recovered(const BigNumber& q, const NumberPair& pair) {
        BigNumber m = Stale();
        VORNCRYPT_GET(VornCrypt_DecodePublic)(&q, &m, &pair);
        return m;
    }

    // What a record holds before an export writes it: no number, and not zero.
    static BigNumber Stale() {
        BigNumber n;
        for (uint16_t& word : n.word) word = 0x7E7E;
        return n;
    }
    template <class Record>
    static bool AllZero(const Record& record) {
        static const Record zero{};
        return std::memcmp(&record, &zero, sizeof record) == 0;
    }
    template <class Record>
    static bool SameWords(const Record& a, const Record& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
};

}  // namespace vorncrypt::differential

#endif
