/* Times the exported operations of the DLL as a Windows host calls them,
 * under wine here: the DLL is loaded by name and the clock is the system's
 * performance counter. Prints one line per operation, the median of many
 * batches in nanoseconds per call, under the Linux benchmark's names, for
 * bench/run to set beside the Linux library's figures.
 *
 * With the arguments "secrets LABEL" it times the secret paths instead, as
 * secret_timing.cpp does on Linux: the fixed secret 1, normalised to a
 * count of 1, against random secrets normalised the same way, and prints
 * Welch's t of each operation in a row that LABEL names. The engine is the
 * one VornCrypt_Init chooses, which bench/run names by VORNCRYPT_ENGINE; an
 * engine this processor lacks gives a row that says so. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "library_loader.h"
#include "vorncrypt.h"
#include "welch_t.h"

#define BATCHES 101
#define SECONDS_PER_BATCH 0.002
#define SECONDS_PER_OPERATION 5.0
#define SECRET_BATCH 256
#define CRC_BYTES (64 * 1024)
/* Two members of a count word and 16 value words, four hex digits each. */
#define PAIR_TEXT_SIZE (2 * (2 + 16 * 4) + 1)

typedef int32_t(VORNCRYPT_CALL* InitFunction)(void);
typedef void(VORNCRYPT_CALL* QuitFunction)(void);
typedef void(VORNCRYPT_CALL* DoCRCDataFunction)(const void*, uint32_t*, int32_t);
typedef uint32_t(VORNCRYPT_CALL* CalcUserCRCFunction)(const char*);
typedef int32_t(VORNCRYPT_CALL* AssembleKeysFunction)(NumberPair*, const char*);
typedef void(VORNCRYPT_CALL* MakePublicKeyFunction)(BigNumber*, const BigNumber*);
typedef void(VORNCRYPT_CALL* SignFunction)(const BigNumber*, const BigNumber*, const BigNumber*,
                                           NumberPair*);
typedef int32_t(VORNCRYPT_CALL* VerifyFunction)(const BigNumber*, const BigNumber*,
                                                const NumberPair*);
typedef void(VORNCRYPT_CALL* EncodeSecretFunction)(const BigNumber*, BigNumber*, BigNumber*);
typedef void(VORNCRYPT_CALL* DecodeSecretFunction)(const BigNumber*, const BigNumber*, BigNumber*);
typedef void(VORNCRYPT_CALL* DecodePublicFunction)(const BigNumber*, BigNumber*, const NumberPair*);

static InitFunction init;
static QuitFunction quit;
static DoCRCDataFunction do_crc_data;
static CalcUserCRCFunction calc_user_crc;
static AssembleKeysFunction assemble_keys;
static DecodePublicFunction decode_public;
static MakePublicKeyFunction make_public_key;
static SignFunction sign;
static VerifyFunction verify;
static EncodeSecretFunction encode_secret;
static DecodeSecretFunction decode_secret;

static BigNumber private_key, one_time, value, public_key, message, shared;
static NumberPair pair;
static unsigned char crc_data[CRC_BYTES];
static char pair_text[PAIR_TEXT_SIZE];
/* Where results go, so that no call is left out as unused. */
static volatile uint32_t sink;

/* A scalar below 2^240 < n from a simple generator. */
static BigNumber Scalar(unsigned seed) {
    BigNumber n;
    int i;
    memset(&n, 0, sizeof n);
    for (i = 1; i <= 15; ++i) n.word[i] = (uint16_t)(seed * 40503u + (unsigned)i * 9973u);
    n.word[15] |= 0x8000;
    n.word[0] = 15;
    return n;
}

/* The pair as hosts type it: each member as a count word of 16 and its 16
 * value words, the second member first, in hex. */
static void WritePairText(void) {
    const BigNumber* members[2];
    char* at = pair_text;
    int m, i;
    members[0] = &pair.second;
    members[1] = &pair.first;
    for (m = 0; m < 2; ++m) {
        at += sprintf(at, "%02x", 16);
        for (i = 1; i <= 16; ++i) {
            at += sprintf(at, "%04x", i <= members[m]->word[0] ? members[m]->word[i] : 0u);
        }
    }
}

static void Checksum(void) {
    uint32_t crc = 0xFFFFFFFFu;
    do_crc_data(crc_data, &crc, CRC_BYTES);
    sink = crc;
}
static void UserChecksum(void) { sink = calc_user_crc("  Ada   LOVELACE "); }
static void ReadPairText(void) {
    NumberPair read;
    sink = (uint32_t)assemble_keys(&read, pair_text);
}
static void MakeKey(void) { make_public_key(&public_key, &private_key); }
static void Sign(void) { sign(&private_key, &one_time, &value, &pair); }
static void Verify(void) {
    if (verify(&public_key, &value, &pair) != 1) {
        fprintf(stderr, "a genuine signature did not verify\n");
        exit(1);
    }
}
static void DecodePublic(void) {
    BigNumber recovered;
    decode_public(&public_key, &recovered, &pair);
    sink = recovered.word[1];
}
static void InitAgain(void) {
    quit();
    if (init() != 0) exit(1);
}

static int Compare(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static double Seconds(LARGE_INTEGER start, LARGE_INTEGER end, LARGE_INTEGER frequency) {
    return (double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
}

/* The median over the batches of the time per call, each batch as many
 * calls as take a few milliseconds. */
static double Median(void (*operation)(void)) {
    double per_call[BATCHES];
    LARGE_INTEGER frequency, start, end;
    int batch, i, calls = 1;
    QueryPerformanceFrequency(&frequency);
    for (;;) {
        QueryPerformanceCounter(&start);
        for (i = 0; i < calls; ++i) operation();
        QueryPerformanceCounter(&end);
        if (Seconds(start, end, frequency) >= SECONDS_PER_BATCH) break;
        calls *= 2;
    }
    for (batch = 0; batch < BATCHES; ++batch) {
        QueryPerformanceCounter(&start);
        for (i = 0; i < calls; ++i) operation();
        QueryPerformanceCounter(&end);
        per_call[batch] = 1e9 * Seconds(start, end, frequency) / calls;
    }
    qsort(per_call, BATCHES, sizeof per_call[0], Compare);
    return per_call[BATCHES / 2];
}

/* xorshift64*, seeded from the clock: the random class needs no more. */
static uint64_t random_state;

static uint32_t Random(void) {
    random_state ^= random_state >> 12;
    random_state ^= random_state << 25;
    random_state ^= random_state >> 27;
    return (uint32_t)((random_state * 2685821657736338717ull) >> 32);
}

/* The secret in 1 .. 2^240 - 1, below n, normalised. */
static BigNumber RandomSecret(void) {
    BigNumber n;
    int count;
    do {
        int i;
        memset(&n, 0, sizeof n);
        for (i = 1; i <= 15; ++i) n.word[i] = (uint16_t)Random();
        count = 15;
        while (count > 0 && n.word[count] == 0) --count;
    } while (count == 0);
    n.word[0] = (uint16_t)count;
    return n;
}

typedef void (*SecretCall)(const BigNumber* first, const BigNumber* second);

static void MakeKeyWith(const BigNumber* d, const BigNumber* unused) {
    BigNumber q;
    (void)unused;
    make_public_key(&q, d);
}
static void SignWith(const BigNumber* d, const BigNumber* k) {
    NumberPair signed_pair;
    memset(&signed_pair, 0, sizeof signed_pair);
    sign(d, k, &value, &signed_pair);
}
static void EncodeSecretWith(const BigNumber* e, const BigNumber* unused) {
    BigNumber sent, kept = *e;
    (void)unused;
    encode_secret(&public_key, &sent, &kept);
}
static void DecodeSecretWith(const BigNumber* d, const BigNumber* unused) {
    BigNumber got;
    (void)unused;
    decode_secret(d, &message, &got);
}
static void EncodeSecret(void) { EncodeSecretWith(&shared, NULL); }
static void DecodeSecret(void) { DecodeSecretWith(&private_key, NULL); }

/* Batches of calls whose inputs are drawn before any of them is timed,
 * until the time is up; the first batch warms the caches and is dropped. */
static int TimeSecrets(const char* engine, const char* name, SecretCall call) {
    static BigNumber first[SECRET_BATCH], second[SECRET_BATCH];
    static int classes[SECRET_BATCH];
    BigNumber one;
    TimingSample* samples = NULL;
    size_t count = 0, capacity = 0;
    LARGE_INTEGER frequency, begin, now;
    int warm = 0;
    memset(&one, 0, sizeof one);
    one.word[0] = 1;
    one.word[1] = 1;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    for (now = begin; (double)(now.QuadPart - begin.QuadPart) / (double)frequency.QuadPart <
                      SECONDS_PER_OPERATION;
         warm = 1) {
        int i;
        for (i = 0; i < SECRET_BATCH; ++i) {
            classes[i] = (int)(Random() & 1);
            first[i] = classes[i] ? RandomSecret() : one;
            second[i] = classes[i] ? RandomSecret() : one;
        }
        if (count + SECRET_BATCH > capacity) {
            capacity = 2 * capacity + SECRET_BATCH;
            samples = (TimingSample*)realloc(samples, capacity * sizeof *samples);
            if (samples == NULL) return 1;
        }
        for (i = 0; i < SECRET_BATCH; ++i) {
            LARGE_INTEGER start, stop;
            QueryPerformanceCounter(&start);
            call(&first[i], &second[i]);
            QueryPerformanceCounter(&stop);
            if (warm) {
                samples[count].nanoseconds =
                    1e9 * (double)(stop.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
                samples[count].random_class = classes[i];
                ++count;
            }
        }
        QueryPerformanceCounter(&now);
    }
    {
        const TimingVerdict v = JudgeTimings(samples, count);
        char crop[16] = "all";
        if (v.crop < 1) snprintf(crop, sizeof crop, "%.1f %%", 100 * v.crop);
        printf("| %s | %s | 1, count 1 | %lu | %.2f | %s |\n", engine, name,
               (unsigned long)v.calls, v.largest_t, crop);
        fflush(stdout);
    }
    free(samples);
    return 0;
}

static int TimeSecretPaths(const char* engine) {
    LARGE_INTEGER seed;
    QueryPerformanceCounter(&seed);
    random_state = (uint64_t)seed.QuadPart | 1;
    return TimeSecrets(engine, "MakePublicKey", MakeKeyWith) ||
           TimeSecrets(engine, "Sign", SignWith) ||
           TimeSecrets(engine, "EncodeSecret", EncodeSecretWith) ||
           TimeSecrets(engine, "DecodeSecret", DecodeSecretWith);
}

int main(int argc, char** argv) {
    const int secrets = argc > 2 && strcmp(argv[1], "secrets") == 0;
    void* library = HostOpen("VornCrypt.dll");
    int i;
    if (library == NULL) {
        fprintf(stderr, "cannot load VornCrypt.dll\n");
        return 1;
    }
    init = (InitFunction)HostSymbol(library, "VornCrypt_Init");
    quit = (QuitFunction)HostSymbol(library, "VornCrypt_Quit");
    do_crc_data = (DoCRCDataFunction)HostSymbol(library, "DoCRCData");
    calc_user_crc = (CalcUserCRCFunction)HostSymbol(library, "CalcUserCRC");
    assemble_keys = (AssembleKeysFunction)HostSymbol(library, "AssembleKeys");
    decode_public = (DecodePublicFunction)HostSymbol(library, "VornCrypt_DecodePublic");
    make_public_key = (MakePublicKeyFunction)HostSymbol(library, "VornCrypt_MakePublicKey");
    sign = (SignFunction)HostSymbol(library, "VornCrypt_Sign");
    verify = (VerifyFunction)HostSymbol(library, "VornCrypt_Verify");
    encode_secret = (EncodeSecretFunction)HostSymbol(library, "VornCrypt_EncodeSecret");
    decode_secret = (DecodeSecretFunction)HostSymbol(library, "VornCrypt_DecodeSecret");
    if (init == NULL || quit == NULL || do_crc_data == NULL || calc_user_crc == NULL ||
        assemble_keys == NULL || make_public_key == NULL || sign == NULL || verify == NULL ||
        decode_public == NULL || encode_secret == NULL || decode_secret == NULL) {
        fprintf(stderr, "VornCrypt.dll lacks an export\n");
        return 1;
    }
    if (init() != 0) {
        if (!secrets) return 1;
        printf("| %s | all four | not on this processor | | | |\n", argv[2]);
        return 0;
    }

    private_key = Scalar(1);
    one_time = Scalar(2);
    memset(&value, 0, sizeof value);
    value.word[0] = 2;
    value.word[1] = 0x613F;
    value.word[2] = 0x3D2C;
    MakeKey();
    Sign();
    shared = Scalar(3);
    encode_secret(&public_key, &message, &shared);
    if (secrets) {
        const int status = TimeSecretPaths(argv[2]);
        HostClose(library);
        return status;
    }
    WritePairText();
    for (i = 0; i < CRC_BYTES; ++i) crc_data[i] = (unsigned char)(i * 2654435761u >> 24);

    printf("VornCrypt/DoCRCData/64KiB %.1f\n", Median(Checksum));
    printf("VornCrypt/CalcUserCRC %.1f\n", Median(UserChecksum));
    printf("VornCrypt/AssembleKeys %.1f\n", Median(ReadPairText));
    printf("VornCrypt/MakePublicKey %.0f\n", Median(MakeKey));
    printf("VornCrypt/Sign %.0f\n", Median(Sign));
    printf("VornCrypt/Verify %.0f\n", Median(Verify));
    printf("VornCrypt/DecodePublic %.0f\n", Median(DecodePublic));
    printf("VornCrypt/EncodeSecret %.0f\n", Median(EncodeSecret));
    printf("VornCrypt/DecodeSecret %.0f\n", Median(DecodeSecret));
    printf("VornCrypt/Init %.0f\n", Median(InitAgain));
    HostClose(library);
    return 0;
}
