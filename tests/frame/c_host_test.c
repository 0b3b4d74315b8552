/* A host written in C: it includes the public header, loads the library by
 * file name and runs the registration-key flow through the exported names
 * alone. */
#include <stdio.h>
#include <string.h>

#include "checks.h"
#include "library_loader.h"
#include "vorncrypt.h"

/* Runs one registration key through its whole life: a key is derived, the CRC of a name is signed,
   the pair goes out as text and back, and the result is verified and recovered, then refused once
   altered. A secret transport follows under the same key pair. The function types are written by
   hand and symbols are cast to them, so they must match the exports; the compiler cannot compare
   the two. Calls run between Init and Quit, and the library is closed after both. The checks only
   count, so a failure does not stop the later steps. */
typedef int32_t(VORNCRYPT_CALL* InitFunction)(void);
typedef void(VORNCRYPT_CALL* QuitFunction)(void);
typedef uint32_t(VORNCRYPT_CALL* UserCrcFunction)(const char*);
typedef void(VORNCRYPT_CALL* MakePublicKeyFunction)(BigNumber*, const BigNumber*);
typedef void(VORNCRYPT_CALL* SignFunction)(const BigNumber*, const BigNumber*, const BigNumber*,
                                           NumberPair*);
typedef int32_t(VORNCRYPT_CALL* VerifyFunction)(const BigNumber*, const BigNumber*,
                                                const NumberPair*);
typedef void(VORNCRYPT_CALL* DecodePublicFunction)(const BigNumber*, BigNumber*, const NumberPair*);
typedef void(VORNCRYPT_CALL* EncodeSecretFunction)(const BigNumber*, BigNumber*, BigNumber*);
typedef void(VORNCRYPT_CALL* DecodeSecretFunction)(const BigNumber*, const BigNumber*, BigNumber*);
typedef void(VORNCRYPT_CALL* PairFunction)(NumberPair*);
typedef int32_t(VORNCRYPT_CALL* AssembleKeysFunction)(NumberPair*, const char*);


/* Word 0 holds the count of words in use and the value follows, lowest word first. 0x00010002
   becomes count 2 with words 2 and 1; 5 has count 1, and zero has count 0. */
static BigNumber Number32(uint32_t value) {
    BigNumber n;
    memset(&n, 0, sizeof n);
    n.word[1] = (uint16_t)value;
    n.word[2] = (uint16_t)(value >> 16);
    n.word[0] = n.word[2] ? 2 : (n.word[1] ? 1 : 0);
    return n;
}

/* A number of `words` words from a simple generator: enough for fixed keys. */
static BigNumber Sequence(int words, uint16_t seed) {
    BigNumber n;
    int i;
    memset(&n, 0, sizeof n);
    /* The sum is unsigned and cut to its low 16 bits: seed 7 gives 293494 for i = 1, stored as
       31350. */
    for (i = 1; i <= words; ++i) n.word[i] = (uint16_t)(seed * 40503u + (unsigned)i * 9973u);
    /* A fixed nonzero top word keeps the count exact and bounds the size: 15 words give 14 * 16 +
       8 = 232 bits. */
    n.word[words] = 0x00F1;
    n.word[0] = (uint16_t)words;
    return n;
}

/* Writes second before first, each as a two-digit count and then four hex digits per word, lowest
   word first. The buffer must hold the whole text, as the position advances by the full length of
   each piece. */
static void WritePairText(char* text, size_t size, const NumberPair* pair) {
    const BigNumber* members[2];
    size_t at = 0;
    int m, i;
    members[0] = &pair->second;
    members[1] = &pair->first;
    for (m = 0; m < 2; ++m) {
        at += (size_t)snprintf(text + at, size - at, "%02x", members[m]->word[0]);
        for (i = 1; i <= members[m]->word[0]; ++i) {
            at += (size_t)snprintf(text + at, size - at, "%04x", members[m]->word[i]);
        }
    }
}

/* The trailing underscore keeps the variable apart from the function of that name in the public
   header. The macro expects a variable called library in scope. */
#define RESOLVE(type, name) type name##_ = (type)HostSymbol(library, #name)

int main(void) {
    void* library = HostOpen(VORNCRYPT_LIBRARY_PATH);
    if (library == NULL) {
        fprintf(stderr, "cannot load %s\n", VORNCRYPT_LIBRARY_PATH);
        return 1;
    }
    {
        RESOLVE(InitFunction, VornCrypt_Init);
        RESOLVE(QuitFunction, VornCrypt_Quit);
        RESOLVE(UserCrcFunction, CalcUserCRC);
        RESOLVE(MakePublicKeyFunction, VornCrypt_MakePublicKey);
        RESOLVE(SignFunction, VornCrypt_Sign);
        RESOLVE(VerifyFunction, VornCrypt_Verify);
        RESOLVE(DecodePublicFunction, VornCrypt_DecodePublic);
        RESOLVE(EncodeSecretFunction, VornCrypt_EncodeSecret);
        RESOLVE(DecodeSecretFunction, VornCrypt_DecodeSecret);
        RESOLVE(PairFunction, VornCrypt_PairBegin);
        RESOLVE(PairFunction, VornCrypt_PairEnd);
        RESOLVE(AssembleKeysFunction, AssembleKeys);

        const BigNumber private_key = Sequence(15, 7);
        const BigNumber one_time = Sequence(15, 8);
        BigNumber public_key, value, wrong_value, recovered, message, shared, received;
        /* Not const, unlike the other keys: EncodeSecret replaces it with the sender's shared
           value. */
        BigNumber sender_one_time = Sequence(14, 9);
        NumberPair pair, read;
        /* Two members of 16 words take 2 * (2 + 64) = 132 digits and the terminator. */
        char text[160];
        int i, all_zero = 1;

        Check(VornCrypt_Init_() == 0, "VornCrypt_Init");
        VornCrypt_MakePublicKey_(&public_key, &private_key);
        Check(public_key.word[0] > 0, "public key derived");

        value = Number32(CalcUserCRC_("Ada Lovelace"));
        wrong_value = Number32(CalcUserCRC_("Alan Turing"));
        Check(CalcUserCRC_("ADA  LOVELACE") == CalcUserCRC_("adalovelace"), "names cook alike");

        VornCrypt_PairBegin_(&pair);
        VornCrypt_Sign_(&private_key, &one_time, &value, &pair);
        Check(pair.first.word[0] != 0, "signed");
        WritePairText(text, sizeof text, &pair);
        Check(AssembleKeys_(&read, text) == 1, "pair text read back");
        /* Compares the whole structs, so words beyond the counts must agree as well. */
        Check(memcmp(&read, &pair, sizeof pair) == 0, "pair text round trip");
        Check(VornCrypt_Verify_(&public_key, &value, &read) == 1, "signature valid");
        VornCrypt_DecodePublic_(&public_key, &recovered, &read);
        /* Compares the count word and the words it covers; a value of two words compares three. */
        Check(recovered.word[0] == value.word[0] &&
                  memcmp(recovered.word, value.word, sizeof(uint16_t) * (value.word[0] + 1u)) == 0,
              "value recovered");
        Check(VornCrypt_Verify_(&public_key, &wrong_value, &read) == 0, "wrong name refused");
        /* Flips the lowest bit of second. This spoils read, so the checks that need it intact come
           first. */
        read.second.word[1] ^= 1;
        Check(VornCrypt_Verify_(&public_key, &value, &read) == 0, "tampered pair refused");

        VornCrypt_EncodeSecret_(&public_key, &message, &sender_one_time);
        /* Taken after the call, when the variable no longer holds the one-time number. */
        shared = sender_one_time;
        VornCrypt_DecodeSecret_(&private_key, &message, &received);
        /* The count test keeps two zero results from passing as agreement. */
        Check(shared.word[0] > 0 &&
                  memcmp(&shared, &received, sizeof(uint16_t) * (shared.word[0] + 1u)) == 0,
              "shared value agrees");

        VornCrypt_PairEnd_(&pair);
        /* A single nonzero word clears the flag for good. The pair was seen to be nonzero after
           signing, so zeros here come from PairEnd. */
        for (i = 0; i < 19; ++i) all_zero &= pair.first.word[i] == 0 && pair.second.word[i] == 0;
        Check(all_zero, "pair wiped");
        VornCrypt_Quit_();
    }
    HostClose(library);
    printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
