/* Times the public-key operations of the DLL as a Windows host calls them,
 * under wine here: the DLL is loaded by name and the clock is the system's
 * performance counter. Prints one line per operation, the median of many
 * batches in nanoseconds per call, for bench/run to set beside the Linux
 * library's figures. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "library_loader.h"
#include "vorncrypt.h"

#define BATCHES 101

typedef int32_t(VORNCRYPT_CALL* InitFunction)(void);
typedef void(VORNCRYPT_CALL* MakePublicKeyFunction)(BigNumber*, const BigNumber*);
typedef void(VORNCRYPT_CALL* SignFunction)(const BigNumber*, const BigNumber*, const BigNumber*,
                                           NumberPair*);
typedef int32_t(VORNCRYPT_CALL* VerifyFunction)(const BigNumber*, const BigNumber*,
                                                const NumberPair*);
typedef void(VORNCRYPT_CALL* EncodeSecretFunction)(const BigNumber*, BigNumber*, BigNumber*);
typedef void(VORNCRYPT_CALL* DecodeSecretFunction)(const BigNumber*, const BigNumber*, BigNumber*);

static InitFunction init;
static MakePublicKeyFunction make_public_key;
static SignFunction sign;
static VerifyFunction verify;
static EncodeSecretFunction encode_secret;
static DecodeSecretFunction decode_secret;

static BigNumber private_key, one_time, value, public_key, message, shared;
static NumberPair pair;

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

static void MakeKey(void) { make_public_key(&public_key, &private_key); }
static void Sign(void) { sign(&private_key, &one_time, &value, &pair); }
static void Verify(void) {
    if (verify(&public_key, &value, &pair) != 1) {
        fprintf(stderr, "a genuine signature did not verify\n");
        exit(1);
    }
}
static void DecodeSecret(void) { decode_secret(&private_key, &message, &shared); }

static int Compare(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

/* The median over the batches of the time per call. */
static double Median(void (*operation)(void), int calls) {
    double per_call[BATCHES];
    LARGE_INTEGER frequency, start, end;
    int batch, i;
    QueryPerformanceFrequency(&frequency);
    for (batch = 0; batch < BATCHES; ++batch) {
        QueryPerformanceCounter(&start);
        for (i = 0; i < calls; ++i) operation();
        QueryPerformanceCounter(&end);
        per_call[batch] = 1e9 * (double)(end.QuadPart - start.QuadPart) /
                          (double)frequency.QuadPart / calls;
    }
    qsort(per_call, BATCHES, sizeof per_call[0], Compare);
    return per_call[BATCHES / 2];
}

int main(void) {
    void* library = HostOpen("VornCrypt.dll");
    if (library == NULL) {
        fprintf(stderr, "cannot load VornCrypt.dll\n");
        return 1;
    }
    init = (InitFunction)HostSymbol(library, "VornCrypt_Init");
    make_public_key = (MakePublicKeyFunction)HostSymbol(library, "VornCrypt_MakePublicKey");
    sign = (SignFunction)HostSymbol(library, "VornCrypt_Sign");
    verify = (VerifyFunction)HostSymbol(library, "VornCrypt_Verify");
    encode_secret = (EncodeSecretFunction)HostSymbol(library, "VornCrypt_EncodeSecret");
    decode_secret = (DecodeSecretFunction)HostSymbol(library, "VornCrypt_DecodeSecret");
    if (init == NULL || init() != 0) return 1;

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

    printf("VornCrypt/MakePublicKey %.0f\n", Median(MakeKey, 200));
    printf("VornCrypt/Sign %.0f\n", Median(Sign, 200));
    printf("VornCrypt/Verify %.0f\n", Median(Verify, 100));
    printf("VornCrypt/DecodeSecret %.0f\n", Median(DecodeSecret, 100));
    HostClose(library);
    return 0;
}
