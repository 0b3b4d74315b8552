/* The fixed answers the bindings check (bindings/known_answers.txt), here
 * through the exports from C, so that every build, on every processor and
 * engine, is held to the same bits.
 *
 * Usage: known_answers_host FILE */
#include <stdio.h>
#include <string.h>

#include "checks.h"
#include "library_loader.h"
#include "vorncrypt.h"

enum { kNames = 9, kHexSize = 80 };
static const char* const kNamesInFile[kNames] = {
    "private_key", "public_key", "one_time", "value", "r", "s", "sender_one_time", "message", "shared"};
static BigNumber known[kNames];

/* The number a hex string without sign or prefix stands for; 0 when it is
 * no such string or needs more than 16 words. */
static int FromHex(BigNumber* n, const char* hex) {
    size_t length = strlen(hex), i;
    memset(n, 0, sizeof *n);
    if (length == 0 || length > 64) return 0;
    for (i = 0; i < length; ++i) {
        const char c = hex[length - 1 - i];
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = (unsigned)(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = (unsigned)(c - 'a' + 10);
        } else {
            return 0;
        }
        n->word[1 + i / 4] |= (uint16_t)(digit << (4 * (i % 4)));
    }
    n->word[0] = (uint16_t)((length + 3) / 4);
    while (n->word[0] > 0 && n->word[n->word[0]] == 0) --n->word[0];
    return 1;
}

/* Reads every name of kNamesInFile; 0 when one is missing or malformed. */
static int ReadKnownAnswers(const char* path) {
    char name[32], hex[kHexSize], line[160];
    int found = 0, i;
    FILE* file = fopen(path, "r");
    if (file == NULL) return 0;
    while (fgets(line, sizeof line, file) != NULL) {
        if (line[0] == '#' || sscanf(line, "%31s %79s", name, hex) != 2) continue;
        for (i = 0; i < kNames; ++i) {
            if (strcmp(name, kNamesInFile[i]) == 0 && FromHex(&known[i], hex)) found |= 1 << i;
        }
    }
    fclose(file);
    return found == (1 << kNames) - 1;
}

/* Equal values, whatever lies beyond their count words. */
static int Same(const BigNumber* a, const BigNumber* b) {
    return a->word[0] == b->word[0] &&
           memcmp(a->word + 1, b->word + 1, sizeof(uint16_t) * a->word[0]) == 0;
}

/* name_, the export of that name, of the type the header declares. */
#define RESOLVE(name) __typeof__(&name) name##_ = (__typeof__(&name))HostSymbol(library, #name)

int main(int argc, char** argv) {
    void* library;
    if (argc != 2 || !ReadKnownAnswers(argv[1])) {
        fprintf(stderr, "usage: known_answers_host FILE, a file of the known answers\n");
        return 1;
    }
    library = HostOpen(VORNCRYPT_LIBRARY_PATH);
    if (library == NULL) {
        fprintf(stderr, "cannot load %s\n", VORNCRYPT_LIBRARY_PATH);
        return 1;
    }
    {
        RESOLVE(VornCrypt_Init);
        RESOLVE(VornCrypt_Quit);
        RESOLVE(VornCrypt_MakePublicKey);
        RESOLVE(VornCrypt_Sign);
        RESOLVE(VornCrypt_Verify);
        RESOLVE(VornCrypt_DecodePublic);
        RESOLVE(VornCrypt_EncodeSecret);
        RESOLVE(VornCrypt_DecodeSecret);
        const BigNumber *d = &known[0], *q = &known[1], *k = &known[2], *m = &known[3];
        BigNumber public_key, recovered, message, shared;
        NumberPair pair, expected;
        expected.first = known[4];
        expected.second = known[5];

        Check(VornCrypt_Init_() == 0, "VornCrypt_Init");
        VornCrypt_MakePublicKey_(&public_key, d);
        Check(Same(&public_key, q), "the public key");
        VornCrypt_Sign_(d, k, m, &pair);
        Check(Same(&pair.first, &expected.first), "r");
        Check(Same(&pair.second, &expected.second), "s");
        Check(VornCrypt_Verify_(q, m, &expected) == 1, "the signature verifies");
        VornCrypt_DecodePublic_(q, &recovered, &expected);
        Check(Same(&recovered, m), "the value recovered");
        shared = known[6];
        VornCrypt_EncodeSecret_(q, &message, &shared);
        Check(Same(&message, &known[7]), "the transport's message");
        Check(Same(&shared, &known[8]), "the sender's shared value");
        VornCrypt_DecodeSecret_(d, &known[7], &shared);
        Check(Same(&shared, &known[8]), "the owner's shared value");
        VornCrypt_Quit_();
    }
    HostClose(library);
    printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
