/* The fixed answers the bindings check (bindings/known_answers.txt), here
 * through the exports from C, so that every build, on every processor and
 * engine, is held to the same bits; and the library's side of the rule
 * lines: pair text read back, grouped keys cooked back to it, and names as
 * the cooking sees them. Whether a string is valid Unicode is the
 * bindings' to say, as the library takes bytes.
 *
 * Usage: known_answers_host FILE */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "checks.h"
#include "library_loader.h"
#include "vorncrypt.h"

enum { kNames = 9, kHexSize = 80, kLineSize = 4096, kMostFields = 160, kCountedNameBytes = 79 };
static const char* const kNamesInFile[kNames] = {
    "private_key", "public_key", "one_time", "value", "r", "s", "sender_one_time", "message", "shared"};
static BigNumber known[kNames];

/* A line of the file, split at its spaces in place: the keyword and its
 * fields. */
typedef struct {
    char text[kLineSize];
    char* field[kMostFields];
    int fields;
} Line;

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

/* The next line that is no comment; 0 at the end, or for a line too long
 * or of too many fields. */
static int NextLine(FILE* file, Line* line) {
    char* at;
    do {
        if (fgets(line->text, sizeof line->text, file) == NULL) return 0;
    } while (line->text[0] == '#');
    at = strchr(line->text, '\n');
    if (at == NULL) return 0;
    *at = 0;
    line->fields = 0;
    for (at = line->text; line->fields < kMostFields; ++at) {
        line->field[line->fields++] = at;
        at = strchr(at, ' ');
        if (at == NULL) return 1;
        *at = 0;
    }
    return 0;
}

/* Reads every name of kNamesInFile; 0 when one is missing or malformed. */
static int ReadKnownAnswers(const char* path) {
    Line line;
    int found = 0, i;
    FILE* file = fopen(path, "r");
    if (file == NULL) return 0;
    while (NextLine(file, &line)) {
        for (i = 0; i < kNames; ++i) {
            if (line.fields == 2 && strcmp(line.field[0], kNamesInFile[i]) == 0 &&
                FromHex(&known[i], line.field[1])) {
                found |= 1 << i;
            }
        }
    }
    fclose(file);
    return found == (1 << kNames) - 1;
}

/* The UTF-8 bytes of the code points in a rule line's fields after the
 * keyword; a surrogate is written as three bytes like any other. */
static void NameOf(const Line* line, char* name, size_t size) {
    size_t at = 0;
    int i;
    for (i = 1; i < line->fields && at + 5 <= size; ++i) {
        const unsigned long c = strtoul(line->field[i], NULL, 16);
        if (c < 0x80) {
            name[at++] = (char)c;
        } else if (c < 0x800) {
            name[at++] = (char)(0xC0 | c >> 6);
            name[at++] = (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            name[at++] = (char)(0xE0 | c >> 12);
            name[at++] = (char)(0x80 | (c >> 6 & 0x3F));
            name[at++] = (char)(0x80 | (c & 0x3F));
        } else {
            name[at++] = (char)(0xF0 | c >> 18);
            name[at++] = (char)(0x80 | (c >> 12 & 0x3F));
            name[at++] = (char)(0x80 | (c >> 6 & 0x3F));
            name[at++] = (char)(0x80 | (c & 0x3F));
        }
    }
    name[at] = 0;
}

/* Equal values, whatever lies beyond their count words. */
static int Same(const BigNumber* a, const BigNumber* b) {
    return a->word[0] == b->word[0] &&
           memcmp(a->word + 1, b->word + 1, sizeof(uint16_t) * a->word[0]) == 0;
}

/* name_, the export of that name, of the type the header declares. */
#define RESOLVE(name) __typeof__(&name) name##_ = (__typeof__(&name))HostSymbol(library, #name)

/* The rule lines, each a case, through the exports that need no tables.
 * The known pair's text comes before the grouped forms of it. */
static void CheckRuleLines(void* library, const char* path) {
    RESOLVE(AssembleKeys);
    RESOLVE(CookKey);
    RESOLVE(CookText);
    RESOLVE(CalcUserCRC);
    Line line;
    char what[kLineSize + 64], name[kLineSize], cooked[kLineSize];
    const char* text_of_known_pair = NULL;
    /* Each kind of rule the file must hold, so that a file without them
     * cannot pass for one whose rules hold. */
    static const char* const kRules[] = {"pair_text", "grouped_text", "value_name",
                                         "empty_name", "long_name",   "full_name"};
    int met[sizeof kRules / sizeof kRules[0]] = {0};
    size_t i;
    FILE* file = fopen(path, "r");
    NumberPair pair;
    BigNumber r, s;
    Check(file != NULL, "the known answers open again for their rule lines");
    if (file == NULL) return;
    while (NextLine(file, &line)) {
        const char* keyword = line.field[0];
        for (i = 0; i < sizeof kRules / sizeof kRules[0]; i++) {
            if (strcmp(keyword, kRules[i]) == 0) met[i] = 1;
        }
        snprintf(what, sizeof what, "%s, field 1 %s", keyword,
                 line.fields > 1 ? line.field[1] : "(none)");
        if (strcmp(keyword, "pair_text") == 0) {
            Check(line.fields == 4 && FromHex(&r, line.field[1]) && FromHex(&s, line.field[2]) &&
                      AssembleKeys_(&pair, line.field[3]) == 1 && Same(&pair.first, &r) &&
                      Same(&pair.second, &s),
                  what);
            Check(strlen(line.field[3]) == 132, "pair text has 132 digits");
            if (Same(&r, &known[4]) && Same(&s, &known[5])) {
                static char known_text[kLineSize];
                strcpy(known_text, line.field[3]);
                text_of_known_pair = known_text;
            }
        } else if (strcmp(keyword, "grouped_text") == 0) {
            CookKey_(cooked, line.field[2], (int32_t)sizeof cooked);
            Check(text_of_known_pair != NULL && strcmp(cooked, text_of_known_pair) == 0, what);
        } else if (strcmp(keyword, "value_name") == 0) {
            NameOf(&line, name, sizeof name);
            Check(CalcUserCRC_(name) == known[3].word[1] + ((uint32_t)known[3].word[2] << 16),
                  what);
        } else if (strstr(keyword, "_name") != NULL) {
            const int empty = strcmp(keyword, "empty_name") == 0;
            const int long_name = strcmp(keyword, "long_name") == 0;
            if (strcmp(keyword, "invalid_name") == 0) continue;
            NameOf(&line, name, sizeof name);
            CookText_(cooked, name, (int32_t)sizeof cooked);
            Check(empty == (cooked[0] == 0) && long_name == (strlen(cooked) > kCountedNameBytes),
                  what);
        }
    }
    fclose(file);
    for (i = 0; i < sizeof kRules / sizeof kRules[0]; i++) {
        snprintf(what, sizeof what, "the known answers hold %s lines", kRules[i]);
        Check(met[i], what);
    }
}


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
    CheckRuleLines(library, argv[1]);
    HostClose(library);
    printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
