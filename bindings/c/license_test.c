/* The C helper for license keys against the built library: the license
 * vectors of known_answers.txt (values, keys and statuses), the attacks a
 * license must withstand, and licenses of random fields and names issued
 * and checked again; the signed revocation lists of known_answers.txt,
 * and every bit of a signed list flipped; the activation tokens of
 * known_answers.txt, every bit of a token flipped, tokens moved to another
 * machine, name or key, tokens and licenses taken for each other, and
 * this machine's id against the platform's own.
 *
 * Usage: license_test KNOWN_ANSWERS */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "vorncrypt.h"
#include "vorncrypt_license.h"

/* Fixed capacities of the tables filled from the file. kNameSize counts the terminator, so a name
   has at most 255 bytes. */
enum { kMostVectors = 8, kMostChecks = 8, kMostOthers = 4, kNameSize = 256, kMostRevoked = 4 };

typedef struct Check {
    int32_t today;
    VornCryptKeyStatus status;
    int32_t days_left; /* INT32_MAX for never */
    uint32_t revoked[kMostRevoked];
    size_t revoked_count;
} Check;

/* One vector of the file, gathered from its lines. VectorOf zeroes it first, so the counts start
   at 0, the texts are terminated and a field without a line reads as 0. */
typedef struct Vector {
    char id[16];
    char name[kNameSize];
    char other[kMostOthers][kNameSize];
    int others;
    int version;
    VornCryptLicense fields;
    BigNumber one_time, value;
    char key[200];
    Check checks[kMostChecks];
    int check_count;
} Vector;

static Vector vectors[kMostVectors];
static int vector_count;

enum { kMostLists = 4, kListSize = 512, kMostListSerials = 8 };

/* A signed revocation list of the known answers. */
typedef struct List {
    char id[16];
    VornCryptRevocationList facts;
    char body[kListSize];
    size_t body_size;
    uint32_t serials[kMostListSerials];
    size_t serial_count;
    BigNumber one_time, value;
    char signature[200];
    char tampered[2][kListSize];
    size_t tampered_size[2];
    int tampered_count;
} List;

static List lists[kMostLists];
static int list_count;

enum { kMostTokens = 4, kMostTokenChecks = 6, kMostTokenOthers = 4 };

/* The token of a check in place of the case's name, key or machine, and
 * what it gives at the minute before the lease ends. */
typedef struct TokenOther {
    char text[kNameSize];
    unsigned char machine[VORNCRYPT_MACHINE_ID_SIZE];
    VornCryptTokenStatus status;
} TokenOther;

/* An activation token of the known answers. */
typedef struct Token {
    char id[16];
    char name[kNameSize];
    char key[200];
    uint16_t product;
    char platform[kNameSize];
    size_t platform_size;
    unsigned char machine[VORNCRYPT_MACHINE_ID_SIZE];
    VornCryptActivation facts;
    BigNumber one_time, value;
    char token[200];
    int64_t check_now[kMostTokenChecks];
    VornCryptTokenStatus check_status[kMostTokenChecks];
    int check_count;
    TokenOther names[kMostTokenOthers], keys[kMostTokenOthers], machines[kMostTokenOthers];
    int name_count, key_count, machine_count;
    char no_token[kMostTokenOthers][200];
    int no_token_count;
} Token;

static Token tokens[kMostTokens];
static int token_count;
static BigNumber private_key, public_key;
static int failures;

/* Counts a failure and goes on, so one run reports all that fail; main turns the count into the
   exit status. */
static void Expect(int condition, const char* what, const char* id) {
    if (condition) return;
    ++failures;
    fprintf(stderr, "FAILED: %s (%s)\n", what, id);
}

/* Hex digits, most significant first, into a number; 0 when malformed. */
static int FromHex(const char* hex, BigNumber* number) {
    size_t length = strlen(hex), i;
    memset(number, 0, sizeof *number);
    if (length == 0 || length > 64) return 0;
    for (i = 0; i < length; ++i) {
        const char c = hex[length - 1 - i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return 0;
        /* Four digits fill a word, starting from the text's end: "12345" gives word[1] = 0x2345
           and word[2] = 0x0001. Capital digits are refused. */
        number->word[1 + i / 4] |= (uint16_t)(digit << (4 * (i % 4)));
    }
    /* Rounds the digits up to whole words, so 5 digits make 2 words. Leading zeros can make this
       too high, and the loop then lowers it until the top word is nonzero; zero itself ends with a
       count of 0. */
    number->word[0] = (uint16_t)((length + 3) / 4);
    while (number->word[0] > 0 && number->word[number->word[0]] == 0) --number->word[0];
    return 1;
}

/* Hex bytes into a NUL-terminated text. */
static void BytesFromHex(const char* hex, char* text) {
    size_t i, length = strlen(hex) / 2;
    /* Stops at 255 bytes to keep room for the terminator. An odd last digit is dropped; "4a6f"
       gives "Jo". */
    for (i = 0; i < length && i + 1 < kNameSize; ++i) {
        unsigned byte;
        sscanf(hex + 2 * i, "%2x", &byte);
        text[i] = (char)byte;
    }
    text[i < kNameSize ? i : kNameSize - 1] = '\0';
}

/* Hex bytes into bytes; their count. */
static size_t RawFromHex(const char* hex, char* bytes, size_t capacity) {
    size_t i, length = strlen(hex) / 2;
    for (i = 0; i < length && i < capacity; ++i) {
        unsigned byte;
        sscanf(hex + 2 * i, "%2x", &byte);
        bytes[i] = (char)byte;
    }
    return i;
}

/* The day number of a year-month-day text, or -1 when it does not have three numbers. */
static int32_t ParseDay(const char* text) {
    int year, month, day;
    if (sscanf(text, "%d-%d-%d", &year, &month, &day) != 3) return -1;
    return VornCryptLicense_Day(year, month, day);
}

/* A word other than these three stands for a refusal, and which one depends on the vector: a
   version 1 key is then invalid, a key of another version is reported as unknown. The version must
   therefore be known before a check line is read. */
static VornCryptKeyStatus ParseStatus(const char* word, int version) {
    if (strcmp(word, "valid") == 0) return VORNCRYPT_LICENSE_VALID;
    if (strcmp(word, "expired") == 0) return VORNCRYPT_LICENSE_EXPIRED;
    if (strcmp(word, "revoked") == 0) return VORNCRYPT_LICENSE_REVOKED;
    return version == 1 ? VORNCRYPT_KEY_INVALID : VORNCRYPT_LICENSE_UNKNOWN_VERSION;
}

/* Finds the vector of this id or appends a zeroed one, so a vector's lines need not stand
   together. NULL means the table is full, and the caller passes over the line. The id fits because
   it was scanned with a limit of 15 characters. */
static Vector* VectorOf(const char* id) {
    int i;
    for (i = 0; i < vector_count; ++i) {
        if (strcmp(vectors[i].id, id) == 0) return &vectors[i];
    }
    if (vector_count == kMostVectors) return NULL;
    memset(&vectors[vector_count], 0, sizeof vectors[vector_count]);
    strcpy(vectors[vector_count].id, id);
    return &vectors[vector_count++];
}

/* Parses "day status days_left revoked", where the last part is a list of serials parted by
   commas, or "-" for none. A malformed line, or one more than the table holds, counts as a test
   failure and leaves the table as it was. */
static void ReadCheck(Vector* vector, const char* text) {
    char today[16], status[16], days[16], revoked[64];
    Check* check = &vector->checks[vector->check_count];
    char* part;
    if (vector->check_count == kMostChecks ||
        sscanf(text, "%15s %15s %15s %63s", today, status, days, revoked) != 4) {
        Expect(0, "a check line of four parts", vector->id);
        return;
    }
    ++vector->check_count;
    check->today = ParseDay(today);
    check->status = ParseStatus(status, vector->version);
    check->days_left = strcmp(days, "never") == 0 ? INT32_MAX : atoi(days);
    /* strtok cuts the local copy in place, so the line of the file is left alone. */
    for (part = strtok(revoked, ","); part != NULL && strcmp(part, "-") != 0;
         part = strtok(NULL, ",")) {
        if (check->revoked_count < kMostRevoked) {
            check->revoked[check->revoked_count++] = (uint32_t)strtoul(part, NULL, 10);
        }
    }
}

/* Stores one field by its name; a name that matches none of these is ignored. The version line has
   to come before the check lines, because ReadCheck needs it to interpret the status. */
static void ReadField(Vector* vector, const char* field, const char* text) {
    VornCryptLicense* fields = &vector->fields;
    if (strcmp(field, "name_bytes") == 0) BytesFromHex(text, vector->name);
    if (strcmp(field, "version") == 0) vector->version = atoi(text);
    if (strcmp(field, "product") == 0) fields->product = (uint16_t)atoi(text);
    if (strcmp(field, "edition") == 0) fields->edition = (uint8_t)atoi(text);
    if (strcmp(field, "seats") == 0) fields->seats = (uint16_t)atoi(text);
    if (strcmp(field, "serial") == 0) fields->serial = (uint32_t)strtoul(text, NULL, 10);
    if (strcmp(field, "expires") == 0) {
        /* 0 is the field's own mark for a license without an end, so "never" must not go through
           ParseDay. */
        fields->expiry = (uint16_t)(strcmp(text, "never") == 0 ? 0 : ParseDay(text));
    }
    if (strcmp(field, "features") == 0 && strcmp(text, "-") != 0) {
        const char* at = text;
        while (*at != '\0') {
            /* atoi stops at the comma, so each turn sets one bit: "0,3,5" gives 1 + 8 + 32 = 41. */
            fields->features = (uint16_t)(fields->features | 1u << atoi(at));
            at += strcspn(at, ",");
            /* Steps over a comma but stays on the terminator, which ends the loop. */
            at += *at == ',';
        }
    }
    if (strcmp(field, "one_time") == 0) FromHex(text, &vector->one_time);
    if (strcmp(field, "value") == 0) FromHex(text, &vector->value);
    /* The copy stops one byte short, and the zeroed last byte keeps the text terminated. */
    if (strcmp(field, "key") == 0) strncpy(vector->key, text, sizeof vector->key - 1);
    if (strcmp(field, "check") == 0) ReadCheck(vector, text);
    if (strcmp(field, "other_name") == 0 && vector->others < kMostOthers) {
        char hex[2 * kNameSize];
        if (sscanf(text, "%511s", hex) == 1) BytesFromHex(hex, vector->other[vector->others++]);
    }
}

static List* ListOf(const char* id) {
    int i;
    for (i = 0; i < list_count; ++i) {
        if (strcmp(lists[i].id, id) == 0) return &lists[i];
    }
    if (list_count == kMostLists) return NULL;
    memset(&lists[list_count], 0, sizeof lists[list_count]);
    strcpy(lists[list_count].id, id);
    return &lists[list_count++];
}

/* Minutes since 1970-01-01 00:00 UTC of YYYY-MM-DDTHH:MMZ. */
static uint32_t ParseMinute(const char* text) {
    int year, month, day, hour, minute;
    if (sscanf(text, "%d-%d-%dT%d:%dZ", &year, &month, &day, &hour, &minute) != 5) return 0;
    return (uint32_t)VornCryptLicense_Day(year, month, day) * 1440u + (uint32_t)(hour * 60 + minute);
}

static Token* TokenOf(const char* id) {
    int i;
    for (i = 0; i < token_count; ++i) {
        if (strcmp(tokens[i].id, id) == 0) return &tokens[i];
    }
    if (token_count == kMostTokens) return NULL;
    memset(&tokens[token_count], 0, sizeof tokens[token_count]);
    strcpy(tokens[token_count].id, id);
    return &tokens[token_count++];
}

static VornCryptTokenStatus ParseTokenStatus(const char* word) {
    if (strncmp(word, "valid", 5) == 0) return VORNCRYPT_TOKEN_VALID;
    if (strncmp(word, "lease_ended", 11) == 0) return VORNCRYPT_TOKEN_LEASE_ENDED;
    return VORNCRYPT_TOKEN_INVALID;
}

/* TEXT STATUS: the text, as hex bytes or as it is, and the status. */
static void ReadOther(const char* text, int hex, TokenOther* others, int* count, Token* token) {
    TokenOther* other;
    const char* space = strchr(text, ' ');
    char part[2 * kNameSize];
    size_t length;
    if (space == NULL || *count == kMostTokenOthers) {
        Expect(0, "a line of a text and a status", token->id);
        return;
    }
    other = &others[(*count)++];
    length = (size_t)(space - text) < sizeof part ? (size_t)(space - text) : sizeof part - 1;
    memcpy(part, text, length);
    part[length] = '\0';
    if (hex) {
        BytesFromHex(part, other->text);
        RawFromHex(part, (char*)other->machine, VORNCRYPT_MACHINE_ID_SIZE);
    } else {
        snprintf(other->text, sizeof other->text, "%.255s", part);
    }
    other->status = ParseTokenStatus(space + 1);
}

static void ReadTokenField(Token* token, const char* field, const char* text) {
    if (strcmp(field, "name_bytes") == 0) BytesFromHex(text, token->name);
    if (strcmp(field, "key") == 0) strncpy(token->key, text, sizeof token->key - 1);
    if (strcmp(field, "product") == 0) token->product = (uint16_t)atoi(text);
    if (strcmp(field, "platform_id") == 0) {
        token->platform_size = RawFromHex(text, token->platform, sizeof token->platform);
    }
    if (strcmp(field, "machine") == 0) {
        RawFromHex(text, (char*)token->machine, VORNCRYPT_MACHINE_ID_SIZE);
    }
    if (strcmp(field, "serial") == 0) token->facts.serial = (uint32_t)strtoul(text, NULL, 10);
    if (strcmp(field, "seat") == 0) token->facts.seat = (uint16_t)atoi(text);
    if (strcmp(field, "lease_ends") == 0) token->facts.lease_end = ParseMinute(text);
    if (strcmp(field, "one_time") == 0) FromHex(text, &token->one_time);
    if (strcmp(field, "value") == 0) FromHex(text, &token->value);
    if (strcmp(field, "token") == 0) strncpy(token->token, text, sizeof token->token - 1);
    if (strcmp(field, "check") == 0 && token->check_count < kMostTokenChecks) {
        const char* space = strchr(text, ' ');
        token->check_now[token->check_count] = ParseMinute(text);
        token->check_status[token->check_count++] =
            ParseTokenStatus(space == NULL ? "" : space + 1);
    }
    if (strcmp(field, "other_name") == 0) {
        ReadOther(text, 1, token->names, &token->name_count, token);
    }
    if (strcmp(field, "other_key") == 0) ReadOther(text, 0, token->keys, &token->key_count, token);
    if (strcmp(field, "other_machine") == 0) {
        ReadOther(text, 1, token->machines, &token->machine_count, token);
    }
    if (strcmp(field, "no_token") == 0 && token->no_token_count < kMostTokenOthers) {
        strncpy(token->no_token[token->no_token_count++], text, sizeof token->no_token[0] - 1);
    }
}

static void ReadListField(List* list, const char* field, const char* text) {
    if (strcmp(field, "revision") == 0) list->facts.revision = (uint32_t)strtoul(text, NULL, 10);
    if (strcmp(field, "count") == 0) list->facts.count = (uint32_t)strtoul(text, NULL, 10);
    if (strcmp(field, "minute") == 0) list->facts.minute = ParseMinute(text);
    if (strcmp(field, "body") == 0) list->body_size = RawFromHex(text, list->body, kListSize);
    if (strcmp(field, "one_time") == 0) FromHex(text, &list->one_time);
    if (strcmp(field, "value") == 0) FromHex(text, &list->value);
    if (strcmp(field, "signature") == 0) strncpy(list->signature, text, sizeof list->signature - 1);
    if (strcmp(field, "serials") == 0 && strcmp(text, "-") != 0) {
        const char* at = text;
        while (*at != '\0' && list->serial_count < kMostListSerials) {
            list->serials[list->serial_count++] = (uint32_t)strtoul(at, NULL, 10);
            at += strcspn(at, ",");
            at += *at == ',';
        }
    }
    if (strcmp(field, "tampered") == 0 && list->tampered_count < 2) {
        list->tampered_size[list->tampered_count] =
            RawFromHex(text, list->tampered[list->tampered_count], kListSize);
        ++list->tampered_count;
    }
}

static int ReadKnownAnswers(const char* path) {
    char line[1024], keyword[32], id[16], field[32], hex[80];
    FILE* file = fopen(path, "r");
    if (file == NULL) return 0;
    while (fgets(line, sizeof line, file) != NULL) {
        int used = 0;
        line[strcspn(line, "\r\n")] = '\0';
        if (sscanf(line, "%31s %79s", keyword, hex) == 2) {
            if (strcmp(keyword, "private_key") == 0) FromHex(hex, &private_key);
            if (strcmp(keyword, "public_key") == 0) FromHex(hex, &public_key);
        }
        if (sscanf(line, "license %15s %31s %n", id, field, &used) == 2 && used > 0) {
            Vector* vector = VectorOf(id);
            if (vector != NULL) ReadField(vector, field, line + used);
        }
        if (sscanf(line, "revocation %15s %31s %n", id, field, &used) == 2 && used > 0) {
            List* list = ListOf(id);
            if (list != NULL) ReadListField(list, field, line + used);
        }
        if (sscanf(line, "activation %15s %31s %n", id, field, &used) == 2 && used > 0) {
            Token* token = TokenOf(id);
            if (token != NULL) ReadTokenField(token, field, line + used);
        }
    }
    fclose(file);
    return vector_count > 0 && list_count > 0 && token_count > 0 && public_key.word[0] > 0;
}

/* Compares field by field, since memcmp would also compare the padding after edition, whose bytes
   have no defined value. */
static int SameFields(const VornCryptLicense* a, const VornCryptLicense* b) {
    return a->product == b->product && a->edition == b->edition && a->features == b->features &&
           a->expiry == b->expiry && a->seats == b->seats && a->serial == b->serial;
}

static int SameNumber(const BigNumber* a, const BigNumber* b) {
    /* Words above the count are not compared, so what they hold does not matter. */
    return a->word[0] == b->word[0] &&
           memcmp(a->word + 1, b->word + 1, sizeof(uint16_t) * a->word[0]) == 0;
}

/* Each vector's value and key come out exactly, and each check gives its
 * status, days left and fields. */
static void TestKnownAnswers(void) {
    int v, c, o;
    for (v = 0; v < vector_count; ++v) {
        const Vector* vector = &vectors[v];
        BigNumber value;
        char key[133];
        /* The helper writes version 1 heads only, so the value and key of another version cannot
           be made here; such a vector goes through the checks alone. */
        if (vector->version == 1) {
            Expect(VornCryptLicense_Value(&vector->fields, vector->name, &value) &&
                       SameNumber(&value, &vector->value),
                   "the value", vector->id);
            Expect(VornCryptLicense_Issue(&private_key, &vector->one_time, vector->name,
                                          &vector->fields, key) &&
                       strcmp(key, vector->key) == 0,
                   "the key", vector->id);
        }
        for (c = 0; c < vector->check_count; ++c) {
            const Check* check = &vector->checks[c];
            VornCryptLicense read;
            /* A number no check expects, so days left that were never written do not pass by
               chance. */
            int32_t days_left = -12345;
            const VornCryptKeyStatus status =
                VornCryptLicense_Check(&public_key, vector->name, vector->key, check->today,
                                       check->revoked, check->revoked_count, &read, &days_left);
            Expect(status == check->status, "the status on a day", vector->id);
            /* The other statuses leave read unfilled, so its fields may be compared only for these
               three. */
            if (status >= VORNCRYPT_LICENSE_VALID && status <= VORNCRYPT_LICENSE_REVOKED) {
                Expect(SameFields(&read, &vector->fields) && days_left == check->days_left,
                       "the fields and days left on a day", vector->id);
            }
        }
        /* Runs for vectors of other versions as well: the digest is judged before the version, so
           a wrong name gives invalid and not unknown version. */
        for (o = 0; o < vector->others; ++o) {
            Expect(VornCryptLicense_Check(&public_key, vector->other[o], vector->key, 0, NULL, 0,
                                          NULL, NULL) == VORNCRYPT_KEY_INVALID,
                   "the key for another name", vector->id);
        }
    }
}

/* What a recovered value reads as: each vector's value its license (or
 * its newer version, with the version), a plain value plain, and the
 * value read for another name nothing; the recovered value of each key
 * is the vector's value. */
static void TestRead(void) {
    int v;
    for (v = 0; v < vector_count; ++v) {
        const Vector* vector = &vectors[v];
        VornCryptLicense read;
        BigNumber value, plain;
        int version = -1;
        const VornCryptValueKind kind =
            VornCryptLicense_Read(&vector->value, vector->name, &read, &version);
        Expect(version == vector->version, "the version read", vector->id);
        if (vector->version == 1) {
            Expect(kind == VORNCRYPT_VALUE_LICENSE && SameFields(&read, &vector->fields),
                   "a license read with its fields", vector->id);
        } else {
            Expect(kind == VORNCRYPT_VALUE_UNKNOWN_VERSION, "another version read", vector->id);
        }
        Expect(VornCryptLicense_Read(&vector->value, "Someone Else", NULL, NULL) ==
                   VORNCRYPT_VALUE_NONE,
               "a license read for another name", vector->id);
        Expect(VornCryptLicense_Recover(&public_key, vector->key, &value) &&
                   SameNumber(&value, &vector->value),
               "the value recovered from the key", vector->id);
        memset(&plain, 0, sizeof plain);
        plain.word[0] = 2;
        plain.word[1] = 0xffff;
        plain.word[2] = 0xffff;
        Expect(VornCryptLicense_Read(&plain, vector->name, NULL, NULL) == VORNCRYPT_VALUE_PLAIN,
               "2^32 - 1 reads as a plain key's value", vector->id);
    }
    Expect(!VornCryptLicense_Recover(&public_key, "not a key", NULL) &&
               VornCryptLicense_Read(NULL, "Ada", NULL, NULL) == VORNCRYPT_VALUE_NONE,
           "nothing recovered or read without a key or a value", "read");
}

/* Issuing refuses what its header says it refuses, with a zero one-time
 * number, one of n (0 mod n) or a private key of zero. */
static void TestIssueRefusals(void) {
    static const BigNumber kOrderNumber = {{16, 0x3111, 0x5c25, 0x86d6, 0x4a2f, 0x8d25, 0xce9b,
                                            0x6b68, 0x00fd, 0x1004, 0x0040, 0x0401, 0x4010, 0x0100,
                                            0x1004, 0x0040, 0x0001}};
    BigNumber zero;
    char key[133];
    const Vector* vector = &vectors[0];
    memset(&zero, 0, sizeof zero);
    Expect(!VornCryptLicense_Issue(&private_key, &zero, vector->name, &vector->fields, key),
           "a zero one-time number is refused", "issue");
    Expect(!VornCryptLicense_Issue(&private_key, &kOrderNumber, vector->name, &vector->fields, key),
           "a one-time number of n is refused", "issue");
    Expect(!VornCryptLicense_Issue(&zero, &vector->one_time, vector->name, &vector->fields, key),
           "a zero private key is refused", "issue");
    Expect(VornCryptLicense_Issue(&private_key, &vector->one_time, vector->name, &vector->fields,
                                  key) &&
               strcmp(key, vector->key) == 0,
           "the vector's own issue still works", "issue");
}

/* A small generator of its own, so that every run sees the same cases. */
static uint32_t random_state = 0x9e3779b9u;
/* Xorshift with steps 13, 17 and 5. A nonzero state never turns into zero, so the sequence cannot
   get stuck there; the seed must stay nonzero. */
static uint32_t Random32(void) {
    random_state ^= random_state << 13;
    random_state ^= random_state >> 17;
    random_state ^= random_state << 5;
    return random_state;
}

/* A one-time number below 2^224, so inside 1 .. n-1. */
static BigNumber RandomOneTime(void) {
    BigNumber k;
    int w;
    memset(&k, 0, sizeof k);
    for (w = 1; w <= 14; ++w) k.word[w] = (uint16_t)Random32();
    /* Keeps the top word nonzero, so the count of 14 below is right without trimming. */
    k.word[14] |= 0x8000;
    k.word[0] = 14;
    return k;
}

/* Pair text written here, apart from the helper's, so that a fault of
 * the helper's writing shows against the known keys: s, then r, each as
 * the count 16 and sixteen words of four digits, least significant first. */
static void PairText(const NumberPair* pair, char* text) {
    int w;
    /* Hex 10 is the count 16. Two numbers of 2 + 64 digits make 132, so the buffer needs 133 bytes
       with the terminator. */
    text += sprintf(text, "10");
    for (w = 1; w <= 16; ++w) text += sprintf(text, "%04x", (unsigned)pair->second.word[w]);
    text += sprintf(text, "10");
    for (w = 1; w <= 16; ++w) text += sprintf(text, "%04x", (unsigned)pair->first.word[w]);
}

/* The key the vendor's private key gives for any value. */
static void KeyOf(const BigNumber* value, char* key) {
    BigNumber k = RandomOneTime();
    NumberPair pair;
    VornCrypt_Sign(&private_key, &k, value, &pair);
    PairText(&pair, key);
}

/* Checks without a revoked list. Day 0 can be after no expiry, so callers pass it to keep expiry
   out of the result. */
static VornCryptKeyStatus CheckOn(const char* name, const char* key, int32_t today) {
    return VornCryptLicense_Check(&public_key, name, key, today, NULL, 0, NULL, NULL);
}

/* Values signed by the vendor's own key that a checker must still refuse:
 * each of the 240 bits flipped (a field changed, the version, the digest
 * cut short), the digest's last half zeroed, the same value for another
 * name; the value of another version; a plain key. */
static void TestSignedTampering(const Vector* vector) {
    char key[133];
    int bit, w;
    BigNumber value;
    VornCryptLicense untouched;
    /* Bits 0 to 127 are the digest, 128 to 231 the fields and 232 to 239 the version, as word 1
       holds the value's last two bytes. Flipping bit 232 turns version 1 into 0, which is refused
       as such; other flips leave a digest that does not match the head. */
    for (bit = 0; bit < 240; ++bit) {
        value = vector->value;
        /* The vector is of version 1, so its value has 15 words and the highest flipped bit still
           lies in a counted word. Only bit 232 can empty the top word, which the next line then
           trims. */
        value.word[1 + bit / 16] ^= (uint16_t)(1u << (bit % 16));
        while (value.word[0] > 0 && value.word[value.word[0]] == 0) --value.word[0];
        KeyOf(&value, key);
        Expect(CheckOn(vector->name, key, 0) == VORNCRYPT_KEY_INVALID,
               "a value with one bit flipped, signed", vector->id);
    }
    value = vector->value;
    /* Words 1 to 4 are the last 8 bytes of the digest. A checker that compared just the first half
       would accept this value. */
    for (w = 1; w <= 4; ++w) value.word[w] = 0;
    KeyOf(&value, key);
    Expect(CheckOn(vector->name, key, 0) == VORNCRYPT_KEY_INVALID,
           "a value whose digest has only its first 64 bits, signed", vector->id);
    /* The control for the cases above: the unchanged value signed the same way passes, so the
       refusals come from the values and not from KeyOf. */
    KeyOf(&vector->value, key);
    Expect(CheckOn(vector->name, key, 0) == VORNCRYPT_LICENSE_VALID, "the value signed again",
           vector->id);
    /* A pattern that shows if the check writes to the license. */
    memset(&untouched, 0xa5, sizeof untouched);
    memset(&value, 0, sizeof value);
    /* A value of at most two words is what the checker takes for a plain key's checksum. */
    value.word[0] = 2;
    {
        const uint32_t crc = CalcUserCRC(vector->name);
        VornCryptLicense read = untouched;
        value.word[1] = (uint16_t)crc;
        value.word[2] = (uint16_t)(crc >> 16);
        KeyOf(&value, key);
        Expect(VornCryptLicense_Check(&public_key, vector->name, key, 0, NULL, 0, &read, NULL) ==
                       VORNCRYPT_KEY_PLAIN_VALID &&
                   memcmp(&read, &untouched, sizeof read) == 0,
               "a plain key is plain, and fills no license", vector->id);
    }
}

enum { kFreeCharacters = 10 };

/* Puts four bits of the number into the low half of each character, lowest first, so bits 0x21
   give "Mallory 1200000000". The high half stays 3, which keeps the characters between 0x30 and
   0x3f and never zero. */
static void SuffixedName(uint64_t bits, char* name) {
    int c;
    strcpy(name, "Mallory ");
    for (c = 0; c < kFreeCharacters; ++c) name[8 + c] = (char)(0x30 | (bits >> (4 * c) & 15));
    name[8 + kFreeCharacters] = '\0';
}

/* A name "Mallory " + ten characters 0x30 + v (v 0..15) whose checksum is
 * target's. The checksum is affine in the 40 bits of the v, so a system
 * of 32 equations over GF(2) gives them: 0 when it has no solution. */
static int SameChecksumName(uint32_t target, char* name) {
    /* basis_row[b] is a checksum change whose highest set bit is b, and basis_combo[b] the name
       bits that cause it. Both are read only where have[b] is set. */
    uint32_t basis_row[32], base, want;
    uint64_t basis_combo[32], solution = 0;
    int have[32] = {0}, i, b;
    SuffixedName(0, name);
    /* The checksum of the all-zero choice is the constant part; XOR with it leaves the change that
       a choice of bits makes. */
    base = CalcUserCRC(name);
    for (i = 0; i < 4 * kFreeCharacters; ++i) {
        uint64_t combo = (uint64_t)1 << i;
        uint32_t row;
        SuffixedName(combo, name);
        row = CalcUserCRC(name) ^ base;
        /* Elimination from the top bit down. A row either founds the basis entry of its highest
           remaining bit or has that bit cancelled by it. The combo takes the same XORs, so it
           keeps naming the bits that give the row. A row that reaches zero depends on earlier ones
           and is dropped. */
        for (b = 31; b >= 0; --b) {
            if ((row >> b & 1) == 0) continue;
            if (!have[b]) {
                have[b] = 1;
                basis_row[b] = row;
                basis_combo[b] = combo;
                break;
            }
            row ^= basis_row[b];
            combo ^= basis_combo[b];
        }
    }
    /* The change still needed. Going down from bit 31, an XOR with basis_row[b] clears bit b and
       touches lower bits only, so bits already settled stay settled. */
    want = target ^ base;
    for (b = 31; b >= 0; --b) {
        if ((want >> b & 1) && have[b]) {
            want ^= basis_row[b];
            solution ^= basis_combo[b];
        }
    }
    SuffixedName(solution, name);
    /* A bit without a basis row stays set in want and means there is no solution. The checksum is
       also computed afresh from the finished name, so the result does not rest on the algebra
       alone. */
    return want == 0 && CalcUserCRC(name) == target;
}

/* The attack that beats a plain key: another name of the same checksum. */
static void TestSameChecksum(const Vector* vector) {
    char forged[kNameSize], plain[133];
    BigNumber value;
    const uint32_t crc = CalcUserCRC(vector->name);
    memset(&value, 0, sizeof value);
    value.word[1] = (uint16_t)crc;
    value.word[2] = (uint16_t)(crc >> 16);
    value.word[0] = 2;
    KeyOf(&value, plain);
    /* The name is filled in even when no solution exists, so the checks below read a proper string
       and fail too. */
    Expect(SameChecksumName(crc, forged), "a name of the same checksum", vector->id);
    Expect(CheckOn(forged, plain, 0) == VORNCRYPT_KEY_PLAIN_VALID,
           "the same checksum's name beats a plain key", vector->id);
    /* The license signs a digest of the whole name, so an equal checksum gains nothing here. */
    Expect(CheckOn(forged, vector->key, 0) == VORNCRYPT_KEY_INVALID,
           "the same checksum's name fails against a license", vector->id);
}

/* Random fields and names of random bytes, issued and checked: the fields
 * come back, the last day is valid and the next expired, the serial's
 * revocation revokes it, and one byte more in the name, even past 79
 * cooked bytes, makes it invalid. */
static void TestRandomLicenses(void) {
    int round;
    for (round = 0; round < 40; ++round) {
        VornCryptLicense fields, read;
        char name[kNameSize], longer[kNameSize + 1], key[133];
        BigNumber k = RandomOneTime();
        int32_t days_left = 0;
        /* Lengths of 1 to 120 bytes fall on both sides of the 79-byte mark. */
        size_t length = 1 + Random32() % 120, i;
        uint32_t revoked[2];
        /* Bytes 1 to 255: a zero would end the name early and make length wrong. */
        for (i = 0; i < length; ++i) name[i] = (char)(1 + Random32() % 255);
        name[length] = '\0';
        fields.product = (uint16_t)Random32();
        fields.edition = (uint8_t)Random32();
        fields.features = (uint16_t)Random32();
        /* Every fourth round never expires; the others draw 1 to 65535, so 0 does not come up by
           chance. */
        fields.expiry = (uint16_t)(round % 4 == 0 ? 0 : 1 + Random32() % 65535);
        fields.seats = (uint16_t)Random32();
        fields.serial = Random32();
        /* The first entry differs from the serial in one bit and the second equals it. A count of
           1 below must therefore not revoke, and a count of 2 must. */
        revoked[0] = fields.serial ^ 1;
        revoked[1] = fields.serial;
        Expect(VornCryptLicense_Issue(&private_key, &k, name, &fields, key), "issued", "random");
        Expect(VornCryptLicense_Check(&public_key, name, key, fields.expiry, revoked, 1, &read,
                                      &days_left) == VORNCRYPT_LICENSE_VALID &&
                   SameFields(&read, &fields) && days_left == (fields.expiry == 0 ? INT32_MAX : 0),
               "valid on its last day, with its fields", "random");
        /* The sum is made as an int, so expiry 65535 gives day 65536 and does not wrap to 0. */
        Expect(CheckOn(name, key, fields.expiry + 1) ==
                   (fields.expiry == 0 ? VORNCRYPT_LICENSE_VALID : VORNCRYPT_LICENSE_EXPIRED),
               "expired the day after", "random");
        Expect(VornCryptLicense_Check(&public_key, name, key, 0, revoked, 2, NULL, NULL) ==
                   VORNCRYPT_LICENSE_REVOKED,
               "revoked", "random");
        memcpy(longer, name, length);
        longer[length] = (char)(1 + Random32() % 255);
        longer[length + 1] = '\0';
        Expect(CheckOn(longer, key, 0) == VORNCRYPT_KEY_INVALID, "one byte more", "random");
    }
}

/* The whole list: its body and then its signature line. */
static size_t WholeList(const List* list, const char* line, char* text) {
    const size_t line_size = strlen(line);
    memcpy(text, list->body, list->body_size);
    memcpy(text + list->body_size, line, line_size);
    return list->body_size + line_size;
}

static void TestKnownLists(void) {
    int l;
    for (l = 0; l < list_count; ++l) {
        const List* list = &lists[l];
        char line[VORNCRYPT_LIST_SIGNATURE_SIZE], text[kListSize + VORNCRYPT_LIST_SIGNATURE_SIZE];
        char expected[VORNCRYPT_LIST_SIGNATURE_SIZE];
        uint32_t serials[kMostListSerials];
        VornCryptRevocationList read;
        BigNumber value;
        size_t size, i;
        int t;
        Expect(VornCryptRevocation_Value(&list->facts, list->body, list->body_size, &value) &&
                   SameNumber(&value, &list->value),
               "the list's value", list->id);
        snprintf(expected, sizeof expected, "# signature %.132s\n", list->signature);
        Expect(VornCryptRevocation_Sign(&private_key, &list->one_time, list->body,
                                        list->body_size, &list->facts, line) &&
                   strcmp(line, expected) == 0,
               "the list's signature line", list->id);
        size = WholeList(list, expected, text);
        memset(&read, 0, sizeof read);
        Expect(VornCryptRevocation_Check(&public_key, text, size, &read, serials,
                                         kMostListSerials) == VORNCRYPT_LIST_VALID &&
                   read.revision == list->facts.revision && read.count == list->facts.count &&
                   read.minute == list->facts.minute && read.count == list->serial_count,
               "the signed list checks, with its facts", list->id);
        for (i = 0; i < list->serial_count && i < read.count; ++i) {
            Expect(serials[i] == list->serials[i], "the list's serials in order", list->id);
        }
        Expect(VornCryptRevocation_Check(&public_key, text, size, &read, NULL, 0) ==
                   VORNCRYPT_LIST_VALID,
               "a list checks without room for its serials", list->id);
        Expect(VornCryptRevocation_Check(&public_key, list->body, list->body_size, &read, NULL,
                                         0) == VORNCRYPT_LIST_UNSIGNED,
               "the body alone is unsigned", list->id);
        for (t = 0; t < list->tampered_count; ++t) {
            Expect(VornCryptRevocation_Check(&public_key, list->tampered[t],
                                             list->tampered_size[t], &read, NULL,
                                             0) == VORNCRYPT_LIST_INVALID,
                   "a tampered list is invalid", list->id);
        }
        /* Every bit of the whole list flipped: no change passes, and a
         * change to the signature line's label makes it unsigned at most. */
        for (i = 0; i < 8 * size; ++i) {
            VornCryptListStatus status;
            text[i / 8] = (char)(text[i / 8] ^ (1 << i % 8));
            status = VornCryptRevocation_Check(&public_key, text, size, &read, NULL, 0);
            text[i / 8] = (char)(text[i / 8] ^ (1 << i % 8));
            Expect(status != VORNCRYPT_LIST_VALID, "a list with a bit flipped is not valid",
                   list->id);
        }
    }
}

/* The lines of plain lists: each case's serials, or the first line
 * refused; a serial past 32 bits or of more than 10 digits is refused,
 * never wrapped into a smaller one, and only what fits is written. */
static void TestListLines(void) {
    static const struct {
        const char* text;
        size_t bad_line;
        uint32_t count, first;
    } kCases[] = {
        {"", 0, 0, 0},
        {"41\n7\n", 0, 2, 41},
        {"# lost\n\n41", 0, 1, 41},
        {"41 \r\r \n", 0, 1, 41},
        {"4294967295\n0\n", 0, 2, 4294967295u},
        {"0000000041\n", 0, 1, 41},
        {"7\n4294967296\n", 2, 0, 0},
        {"00000000041\n", 1, 0, 0},
        {"18446744073709551657\n", 1, 0, 0},
        {"7\n# x\n 41\n", 3, 0, 0},
        {"41 7\n", 1, 0, 0},
        {"-41\n", 1, 0, 0},
        {"\r41\n", 1, 0, 0},
    };
    size_t c;
    for (c = 0; c < sizeof kCases / sizeof kCases[0]; ++c) {
        uint32_t serials[2] = {0, 0}, count = 99;
        const size_t bad = VornCryptRevocation_Serials(kCases[c].text, strlen(kCases[c].text),
                                                       serials, 1, &count);
        Expect(bad == kCases[c].bad_line, "the first line refused", kCases[c].text);
        if (bad != 0) continue;
        Expect(count == kCases[c].count && (count == 0 || serials[0] == kCases[c].first) &&
                   serials[1] == 0,
               "the serials of a list, as far as there is room", kCases[c].text);
    }
}

static VornCryptTokenStatus CheckToken(const char* name, const char* key,
                                       const unsigned char* machine, const char* text,
                                       int64_t now) {
    return VornCryptActivation_Check(&public_key, name, key, machine, text, now, NULL);
}

static int SameActivation(const VornCryptActivation* a, const VornCryptActivation* b) {
    return a->serial == b->serial && a->seat == b->seat && a->lease_end == b->lease_end;
}

/* Each token's machine id, value and text come out exactly; each check
 * gives its status and what the token says; the token with another name,
 * key or machine gives what its line says; values that are no token, the
 * token cut short, the license key as a token and the token as a license
 * are invalid. */
static void TestKnownTokens(void) {
    int t, i;
    for (t = 0; t < token_count; ++t) {
        const Token* token = &tokens[t];
        const int64_t before_end = (int64_t)token->facts.lease_end - 1;
        unsigned char machine[VORNCRYPT_MACHINE_ID_SIZE];
        char text[200];
        BigNumber value;
        size_t cut;
        Expect(VornCryptMachine_IdOf(token->product, token->platform, token->platform_size,
                                     machine) &&
                   memcmp(machine, token->machine, sizeof machine) == 0,
               "the machine's id", token->id);
        Expect(VornCryptActivation_Value(&token->facts, token->name, token->key, token->machine,
                                         &value) &&
                   SameNumber(&value, &token->value),
               "the token's value", token->id);
        Expect(VornCryptActivation_Sign(&private_key, &token->one_time, token->name, token->key,
                                        token->machine, &token->facts, text) &&
                   strcmp(text, token->token) == 0,
               "the token's text", token->id);
        for (i = 0; i < token->check_count; ++i) {
            VornCryptActivation read;
            memset(&read, 0, sizeof read);
            Expect(VornCryptActivation_Check(&public_key, token->name, token->key, token->machine,
                                             token->token, token->check_now[i],
                                             &read) == token->check_status[i] &&
                       SameActivation(&read, &token->facts),
                   "the status at a minute, and what the token says", token->id);
        }
        for (i = 0; i < token->name_count; ++i) {
            Expect(CheckToken(token->names[i].text, token->key, token->machine,
                              token->token, before_end) == token->names[i].status,
                   "the token for another name", token->id);
        }
        for (i = 0; i < token->key_count; ++i) {
            Expect(CheckToken(token->name, token->keys[i].text, token->machine,
                              token->token, before_end) == token->keys[i].status,
                   "the token for another key", token->id);
        }
        for (i = 0; i < token->machine_count; ++i) {
            Expect(CheckToken(token->name, token->key, token->machines[i].machine,
                              token->token, before_end) == token->machines[i].status,
                   "the token for another machine", token->id);
        }
        for (i = 0; i < token->no_token_count; ++i) {
            Expect(CheckToken(token->name, token->key, token->machine, token->no_token[i],
                              before_end) == VORNCRYPT_TOKEN_INVALID,
                   "a value that is no token, signed", token->id);
        }
        for (cut = 1; cut <= 66; cut += 65) {
            strcpy(text, token->token);
            text[strlen(text) - cut] = '\0';
            Expect(CheckToken(token->name, token->key, token->machine, text, before_end) ==
                       VORNCRYPT_TOKEN_INVALID,
                   "a token cut short", token->id);
        }
        Expect(CheckToken(token->name, token->key, token->machine, token->key, 0) ==
                   VORNCRYPT_TOKEN_INVALID,
               "the license key as a token", token->id);
        Expect(VornCryptLicense_Check(&public_key, token->name, token->token, 0, NULL, 0, NULL,
                                      NULL) == VORNCRYPT_KEY_INVALID,
               "the token as a license key", token->id);
        Expect(CheckToken(token->name, "not a key", token->machine, token->token, 0) ==
                   VORNCRYPT_TOKEN_INVALID,
               "a token with no key beside it", token->id);
    }
}

/* Signed by the vendor's own key and still no token for the case: each of
 * the 240 bits of its value flipped; and the token's own pair with each
 * bit of r or s flipped. */
static void TestTokenTampering(const Token* token) {
    const int64_t before_end = (int64_t)token->facts.lease_end - 1;
    char text[133];
    NumberPair pair;
    int bit;
    for (bit = 0; bit < 240; ++bit) {
        BigNumber value = token->value;
        value.word[1 + bit / 16] ^= (uint16_t)(1u << (bit % 16));
        while (value.word[0] > 0 && value.word[value.word[0]] == 0) --value.word[0];
        KeyOf(&value, text);
        Expect(CheckToken(token->name, token->key, token->machine, text, before_end) ==
                   VORNCRYPT_TOKEN_INVALID,
               "a token's value with one bit flipped, signed", token->id);
    }
    for (bit = 0; bit < 2 * 256; ++bit) {
        BigNumber* member;
        Expect(AssembleKeys(&pair, token->token) == 1, "the token's pair", token->id);
        member = bit < 256 ? &pair.first : &pair.second;
        member->word[1 + bit % 256 / 16] ^= (uint16_t)(1u << (bit % 16));
        PairText(&pair, text);
        Expect(CheckToken(token->name, token->key, token->machine, text, before_end) ==
                   VORNCRYPT_TOKEN_INVALID,
               "a token with one bit of its pair flipped", token->id);
    }
}

/* Tokens of random names, machines and licenses, signed and checked: valid
 * in the minute before the lease ends, ended in its last; invalid with one
 * bit of the machine's id flipped, one byte more in the name, or another
 * license key; valid for the name however it is spaced and cased. */
static void TestRandomTokens(void) {
    int round;
    for (round = 0; round < 40; ++round) {
        VornCryptLicense fields;
        VornCryptActivation facts, read;
        unsigned char machine[VORNCRYPT_MACHINE_ID_SIZE], moved[VORNCRYPT_MACHINE_ID_SIZE];
        char name[kNameSize], other[kNameSize + 1], key[133], other_key[133], token[133];
        BigNumber k = RandomOneTime(), k2 = RandomOneTime(), k3 = RandomOneTime();
        size_t length = 1 + Random32() % 100, i;
        for (i = 0; i < length; ++i) name[i] = (char)('a' + Random32() % 26);
        name[length] = '\0';
        for (i = 0; i < sizeof machine; ++i) machine[i] = (unsigned char)Random32();
        memset(&fields, 0, sizeof fields);
        fields.product = (uint16_t)Random32();
        fields.seats = (uint16_t)(1 + Random32() % 65535);
        fields.serial = Random32();
        facts.serial = fields.serial;
        facts.seat = (uint16_t)(1 + Random32() % fields.seats);
        facts.lease_end = 1 + Random32() % 0xfffffffeu;
        Expect(VornCryptLicense_Issue(&private_key, &k, name, &fields, key) &&
                   VornCryptLicense_Issue(&private_key, &k2, name, &fields, other_key) &&
                   VornCryptActivation_Sign(&private_key, &k3, name, key, machine, &facts, token),
               "issued and signed", "random token");
        memset(&read, 0, sizeof read);
        Expect(VornCryptActivation_Check(&public_key, name, key, machine, token,
                                         (int64_t)facts.lease_end - 1,
                                         &read) == VORNCRYPT_TOKEN_VALID &&
                   SameActivation(&read, &facts),
               "valid in the minute before its lease ends", "random token");
        Expect(CheckToken(name, key, machine, token, facts.lease_end) ==
                   VORNCRYPT_TOKEN_LEASE_ENDED,
               "ended in the minute its lease ends", "random token");
        memcpy(moved, machine, sizeof moved);
        moved[Random32() % sizeof moved] ^= (unsigned char)(1u << Random32() % 8);
        Expect(CheckToken(name, key, moved, token, 0) == VORNCRYPT_TOKEN_INVALID,
               "another machine", "random token");
        memcpy(other, name, length);
        other[length] = 'x';
        other[length + 1] = '\0';
        Expect(CheckToken(other, key, machine, token, 0) == VORNCRYPT_TOKEN_INVALID,
               "a name one byte longer", "random token");
        for (i = 0; i < length; ++i) other[i] = (char)(name[i] - 'a' + 'A');
        other[length] = ' ';
        Expect(CheckToken(other, key, machine, token, 0) == VORNCRYPT_TOKEN_VALID,
               "the name in capitals with a space after it", "random token");
        Expect(CheckToken(name, other_key, machine, token, 0) == VORNCRYPT_TOKEN_INVALID,
               "another key of the same license", "random token");
    }
}

/* The platform's id as this test reads it, apart from the helper: the
 * registry's 64-bit view through RegGetValue on Windows, the first line of
 * the first file that has one elsewhere. Its size; 0 for none. */
static size_t PlatformIdHere(char* id, size_t capacity) {
#if defined(_WIN32)
    DWORD size = (DWORD)capacity;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Cryptography", "MachineGuid",
                     RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, NULL, id, &size) != ERROR_SUCCESS) {
        return 0;
    }
    return strlen(id);
#else
    static const char* const kFiles[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
    size_t f;
    for (f = 0; f < 2; ++f) {
        FILE* file = fopen(kFiles[f], "r");
        if (file == NULL) continue;
        if (fgets(id, (int)capacity, file) == NULL) id[0] = '\0';
        fclose(file);
        id[strcspn(id, "\r\n \t")] = '\0';
        if (id[0] != '\0') return strlen(id);
    }
    return 0;
#endif
}

/* This machine's id is the platform's id for the product, another for
 * another product; ids are written and read as 64 hex digits and nothing
 * else. */
static void TestMachineIds(void) {
    unsigned char id[VORNCRYPT_MACHINE_ID_SIZE], other[VORNCRYPT_MACHINE_ID_SIZE];
    unsigned char expected[VORNCRYPT_MACHINE_ID_SIZE], read[VORNCRYPT_MACHINE_ID_SIZE];
    char platform[512], hex[65], longer[70];
    const size_t size = PlatformIdHere(platform, sizeof platform);
    int i;
    if (size == 0) {
        Expect(!VornCryptMachine_Id(7, id), "no id where the platform has none", "machine");
        printf("this machine has no id of its platform's; its id is not tested\n");
    } else {
        Expect(VornCryptMachine_Id(7, id) && VornCryptMachine_IdOf(7, platform, size, expected) &&
                   memcmp(id, expected, sizeof id) == 0,
               "the machine's id is that of the platform's id", "machine");
        Expect(VornCryptMachine_Id(8, other) && memcmp(id, other, sizeof id) != 0,
               "another product sees another id", "machine");
    }
    for (i = 0; i < VORNCRYPT_MACHINE_ID_SIZE; ++i) id[i] = (unsigned char)(i * 37 + 5);
    VornCryptMachine_Hex(id, hex);
    Expect(strlen(hex) == 64 && strspn(hex, "0123456789abcdef") == 64 &&
               VornCryptMachine_Parse(hex, read) && memcmp(read, id, sizeof id) == 0,
           "an id written and read back", "machine");
    for (i = 0; i < 64; ++i) hex[i] = (char)(hex[i] >= 'a' ? hex[i] - 'a' + 'A' : hex[i]);
    Expect(VornCryptMachine_Parse(hex, read) && memcmp(read, id, sizeof id) == 0,
           "an id in capitals", "machine");
    snprintf(longer, sizeof longer, "%s0", hex);
    Expect(!VornCryptMachine_Parse(longer, read), "65 digits are no id", "machine");
    longer[63] = '\0';
    Expect(!VornCryptMachine_Parse(longer, read), "63 digits are no id", "machine");
    hex[17] = 'g';
    Expect(!VornCryptMachine_Parse(hex, read) && !VornCryptMachine_Parse(NULL, read),
           "a letter past f, or none, is no id", "machine");
}

int main(int argc, char** argv) {
    int v;
    if (argc != 2 || !ReadKnownAnswers(argv[1])) {
        fprintf(stderr, "usage: license_test FILE, a file of the known answers with licenses\n");
        return 1;
    }
    if (VornCrypt_Init() != 0) return 1;
    TestKnownAnswers();
    TestRead();
    TestIssueRefusals();
    for (v = 0; v < vector_count; ++v) {
        if (vectors[v].version != 1) continue;
        TestSignedTampering(&vectors[v]);
        TestSameChecksum(&vectors[v]);
    }
    TestRandomLicenses();
    TestKnownLists();
    TestListLines();
    TestKnownTokens();
    for (v = 0; v < token_count; ++v) TestTokenTampering(&tokens[v]);
    TestRandomTokens();
    TestMachineIds();
    VornCrypt_Quit();
    if (failures == 0) {
        printf("%d license vectors and their attacks, %d revocation lists, %d activation tokens "
               "and their attacks: all passed\n",
               vector_count, list_count, token_count);
    }
    return failures == 0 ? 0 : 1;
}
