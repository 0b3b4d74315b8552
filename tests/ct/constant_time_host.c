/* Proves that no branch and no memory address in the secret paths of the
 * public-key exports depends on a secret: each call's secrets, count words
 * too, are marked undefined for memcheck or MemorySanitizer
 * (definedness.h), which reports any use; nothing is declassified inside
 * the library, and the results are checked (docs/security.md, "Timing").
 *
 * Usage: constant_time_host avx512|clmul|pmull|portable, the engine the
 * run is meant to exercise. The library takes the processor's fastest
 * engine where the processor reports its instructions (under valgrind:
 * where valgrind's processor does, which has no AVX-512): AVX-512's
 * carry-less multiply, else PCLMULQDQ and SSE2 on x86, PMULL on 64-bit ARM,
 * unless VORNCRYPT_PORTABLE or VORNCRYPT_ENGINE asks for another; the
 * program checks that the library chose the engine asked for before it
 * counts anything, and exits 77, for skipped, when a carry-less engine is
 * asked for on a processor without its instructions.
 */
#include "cpu/platform.h"
#ifdef VORNCRYPT_HAVE_CLMUL
#include <cpuid.h>
#endif
#ifdef VORNCRYPT_HAVE_PMULL
#include <sys/auxv.h>
#endif
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "checks.h"
#include "chosen_engine.h"
#include "curve_constants.h"
#include "definedness.h"
#include "vorncrypt.h"

enum { kSkipped = 77 };

/* Numbers below 2^256 as plain values, for building the inputs and the
 * expected results: 16-bit words, least significant first. */
typedef struct {
    uint16_t word[16];
} Value;

static Value order; /* n */

static uint32_t Add(Value* r, const Value* a, const Value* b) {
    uint32_t carry = 0;
    int i;
    for (i = 0; i < 16; ++i) {
        carry += (uint32_t)a->word[i] + b->word[i];
        r->word[i] = (uint16_t)carry;
        carry >>= 16;
    }
    return carry;
}

static uint32_t Subtract(Value* r, const Value* a, const Value* b) {
    uint32_t borrow = 0;
    int i;
    for (i = 0; i < 16; ++i) {
        const uint32_t difference = (uint32_t)a->word[i] - b->word[i] - borrow;
        r->word[i] = (uint16_t)difference;
        borrow = difference >> 31;
    }
    return borrow;
}

/* a 2^shift, for 0 <= shift < 16 and a result below 2^256. */
static Value ShiftedLeft(const Value* a, int shift) {
    Value r;
    int i;
    for (i = 15; i >= 0; --i) {
        const uint32_t below = i > 0 ? a->word[i - 1] : 0u;
        r.word[i] = (uint16_t)(((uint32_t)a->word[i] << shift) | (below >> (16 - shift)));
    }
    return r;
}

static Value Halved(const Value* a) {
    Value r;
    int i;
    for (i = 0; i < 16; ++i) {
        const uint32_t above = i < 15 ? a->word[i + 1] : 0u;
        r.word[i] = (uint16_t)((a->word[i] >> 1) | (above << 15));
    }
    return r;
}

/* a mod n by long division: n 2^16 exceeds every value. */
static Value Reduced(Value a) {
    int shift;
    for (shift = 15; shift >= 0; --shift) {
        const Value multiple = ShiftedLeft(&order, shift);
        Value difference;
        if (!Subtract(&difference, &a, &multiple)) a = difference;
    }
    return a;
}

/* j n, for j below 2^16 with the product below 2^256. */
static Value OrderTimes(uint32_t j) {
    Value r;
    uint32_t carry = 0;
    int i;
    for (i = 0; i < 16; ++i) {
        carry += order.word[i] * j;
        r.word[i] = (uint16_t)carry;
        carry >>= 16;
    }
    Check(carry == 0, "j n fits in 256 bits");
    return r;
}

/* `words` words from a fixed generator, the top one with its high bit set. */
static Value Generated(int words, uint32_t seed) {
    Value r;
    int i;
    memset(&r, 0, sizeof r);
    for (i = 0; i < words; ++i) {
        seed = seed * 1103515245u + 12345u;
        r.word[i] = (uint16_t)(seed >> 12);
    }
    r.word[words - 1] |= 0x8000;
    return r;
}

/* The record of v with `count` as its count word, which may leave zero top
 * words or, up to 18, zero words past the sixteenth. */
static BigNumber Record(const Value* v, int count) {
    BigNumber r;
    int i;
    memset(&r, 0, sizeof r);
    r.word[0] = (uint16_t)count;
    for (i = 0; i < 16 && i < count; ++i) r.word[i + 1] = v->word[i];
    return r;
}

/* The record the library writes for v: zero top words dropped, zeros above. */
static BigNumber Normalised(const Value* v) {
    int count = 16;
    while (count > 0 && v->word[count - 1] == 0) --count;
    return Record(v, count);
}

static Value ValueOf(const BigNumber* number) {
    Value r;
    int i;
    memset(&r, 0, sizeof r);
    for (i = 0; i < 16 && i < number->word[0]; ++i) r.word[i] = number->word[i + 1];
    return r;
}

static int Same(const BigNumber* a, const BigNumber* b) { return memcmp(a, b, sizeof *a) == 0; }

static int IsZeroRecord(const BigNumber* a) {
    static const BigNumber zero;
    return Same(a, &zero);
}

static int IsZeroPair(const NumberPair* pair) {
    return IsZeroRecord(&pair->first) && IsZeroRecord(&pair->second);
}

/* A copy of a number, for the library to take as a secret. */
static BigNumber Secret(const BigNumber* number) {
    BigNumber secret = *number;
    MarkUndefined(&secret, sizeof secret);
    return secret;
}

/* An output the library has written, as the caller may now read it. */
static void Published(void* output, size_t size) { MarkDefined(output, size); }

/* What an output holds before the call, so that a word left unwritten is
 * seen. */
static void Filled(void* output, size_t size) { memset(output, 0xA5, size); }

static BigNumber PublicKeyOf(const BigNumber* private_key) {
    BigNumber d = Secret(private_key), q;
    Filled(&q, sizeof q);
    VornCrypt_MakePublicKey(&q, &d);
    Published(&q, sizeof q);
    return q;
}

/* The pair that Sign leaves in a pair that held `before`. */
static NumberPair Signed(const BigNumber* private_key, const BigNumber* one_time,
                         const BigNumber* value, const NumberPair* before) {
    BigNumber d = Secret(private_key), k = Secret(one_time);
    NumberPair pair = *before;
    VornCrypt_Sign(&d, &k, value, &pair);
    Published(&pair, sizeof pair);
    return pair;
}

typedef struct {
    BigNumber message, shared;
} Transport;

static Transport Encoded(const BigNumber* public_key, const BigNumber* one_time) {
    Transport t;
    Filled(&t.message, sizeof t.message);
    t.shared = Secret(one_time);
    VornCrypt_EncodeSecret(public_key, &t.message, &t.shared);
    Published(&t, sizeof t);
    return t;
}

static BigNumber Decoded(const BigNumber* private_key, const BigNumber* message) {
    BigNumber d = Secret(private_key), shared;
    Filled(&shared, sizeof shared);
    VornCrypt_DecodeSecret(&d, message, &shared);
    Published(&shared, sizeof shared);
    return shared;
}

/* The secrets of the checks: keys and one-time numbers normalised, with a
 * zero top word and with words past the sixteenth, the same residues
 * written longer, ones that are 0 mod n (n itself among them), one of 2^256
 * or more and one whose count lies past the record. */
typedef struct {
    BigNumber one;         /* 1, count 16 */
    BigNumber one_short;   /* 1, count 1 */
    BigNumber key;         /* d < 2^240, count 16: a zero top word */
    BigNumber key_short;   /* d, count 15 */
    BigNumber key_wide;    /* d + j n, count 16, top word set */
    BigNumber key_long;    /* d + j n, count 18: zero words past the sixteenth */
    BigNumber nonce;       /* k < 2^240, count 16 */
    BigNumber nonce_short; /* k, count 15 */
    BigNumber nonce_wide;  /* k + j n, count 16 */
    BigNumber zero[3];     /* 0, n and j n, count 16 */
    BigNumber too_large;   /* d + 2^256, count 18 */
    BigNumber too_long;    /* d, count 19 */
} Secrets;

static Secrets MakeSecrets(void) {
    Secrets s;
    const Value one = {{1}};
    const Value zero = {{0}};
    const Value key = Generated(15, 7), nonce = Generated(15, 8);
    const Value multiple = OrderTimes(40000);
    Value key_wide, nonce_wide;
    Check(Add(&key_wide, &key, &multiple) == 0 && key_wide.word[15] != 0, "d + j n has 16 words");
    Check(Add(&nonce_wide, &nonce, &multiple) == 0 && nonce_wide.word[15] != 0,
          "k + j n has 16 words");
    s.one = Record(&one, 16);
    s.one_short = Record(&one, 1);
    s.key = Record(&key, 16);
    s.key_short = Record(&key, 15);
    s.key_wide = Record(&key_wide, 16);
    s.key_long = Record(&key_wide, 18);
    s.nonce = Record(&nonce, 16);
    s.nonce_short = Record(&nonce, 15);
    s.nonce_wide = Record(&nonce_wide, 16);
    s.zero[0] = Record(&zero, 16);
    s.zero[1] = Record(&order, 16);
    s.zero[2] = Record(&multiple, 16);
    s.too_large = Record(&key, 18);
    s.too_large.word[17] = 1;
    s.too_long = Record(&key, 18);
    s.too_long.word[0] = 19;
    return s;
}

/* Q = d G, counted mod n; O, packed as 0, for d = 0 mod n. */
static void CheckKeys(const Secrets* s, BigNumber* key_of_one, BigNumber* key) {
    Value base_x;
    int i;
    CurveBaseXWords(base_x.word);
    *key_of_one = PublicKeyOf(&s->one);
    {
        const Value packed = ValueOf(key_of_one), x = Halved(&packed);
        Check(key_of_one->word[0] == 16 && memcmp(&x, &base_x, sizeof x) == 0,
              "the public key of 1 packs G");
    }
    *key = PublicKeyOf(&s->key);
    Check(key->word[0] > 0 && !Same(key, key_of_one), "a public key derived");
    {
        const BigNumber wide = PublicKeyOf(&s->key_wide), longer = PublicKeyOf(&s->key_long);
        const BigNumber shorter = PublicKeyOf(&s->key_short), one = PublicKeyOf(&s->one_short);
        Check(Same(&wide, key) && Same(&longer, key), "keys count mod n");
        Check(Same(&shorter, key) && Same(&one, key_of_one), "keys read by their count");
    }
    for (i = 0; i < 3; ++i) {
        const BigNumber zero = PublicKeyOf(&s->zero[i]);
        Check(IsZeroRecord(&zero), "a key of 0 mod n gives O");
    }
    {
        const BigNumber refused = PublicKeyOf(&s->too_large), past = PublicKeyOf(&s->too_long);
        Check(IsZeroRecord(&refused), "a key of 2^256 or more gives zero");
        Check(IsZeroRecord(&past), "a count past the record gives zero");
    }
}

/* M = e G and x(e Q) = x(d M), with e counted mod n, whichever of the
 * ladder and the comb computes them; zero outputs for e = 0 mod n. */
static void CheckTransport(const Secrets* s, const BigNumber* key_of_one, const BigNumber* key) {
    const Transport sent = Encoded(key, &s->nonce), wide = Encoded(key, &s->nonce_wide);
    const Transport shorter = Encoded(key, &s->nonce_short);
    const BigNumber nonce_key = PublicKeyOf(&s->nonce);
    int i;
    Check(sent.shared.word[0] > 0 && Same(&sent.message, &nonce_key), "the message is e G");
    Check(Same(&wide.message, &sent.message) && Same(&wide.shared, &sent.shared),
          "one-time numbers count mod n");
    Check(Same(&shorter.message, &sent.message) && Same(&shorter.shared, &sent.shared),
          "one-time numbers read by their count");
    {
        const BigNumber got = Decoded(&s->key, &sent.message);
        const BigNumber got_short = Decoded(&s->key_short, &sent.message);
        const BigNumber got_wide = Decoded(&s->key_wide, &sent.message);
        const BigNumber got_long = Decoded(&s->key_long, &sent.message);
        Check(Same(&got, &sent.shared) && Same(&got_wide, &sent.shared) &&
                  Same(&got_long, &sent.shared) && Same(&got_short, &sent.shared),
              "the receiver decodes the shared value");
    }
    {
        const Transport to_base = Encoded(key_of_one, &s->nonce);
        const Value packed = ValueOf(&nonce_key), x = Halved(&packed);
        const BigNumber expected = Normalised(&x);
        Check(Same(&to_base.shared, &expected), "the ladder's x(k G) is the comb's");
    }
    for (i = 0; i < 3; ++i) {
        const Transport none = Encoded(key, &s->zero[i]);
        const BigNumber decoded = Decoded(&s->zero[i], &sent.message);
        Check(IsZeroRecord(&none.message) && IsZeroRecord(&none.shared),
              "e = 0 mod n sends O and shares 0");
        Check(IsZeroRecord(&decoded), "d = 0 mod n decodes 0");
    }
    for (i = 0; i < 2; ++i) {
        const BigNumber* invalid = i == 0 ? &s->too_large : &s->too_long;
        const Transport refused = Encoded(key, invalid);
        const BigNumber decoded = Decoded(invalid, &sent.message);
        Check(IsZeroRecord(&refused.message) && IsZeroRecord(&refused.shared),
              "an invalid e gives zero outputs");
        Check(IsZeroRecord(&decoded), "an invalid d decodes zero");
    }
}

/* n - (x(k G) mod n): the value for which r comes out 0. */
static BigNumber ValueWithZeroR(const BigNumber* key_of_one, const BigNumber* one_time) {
    const Transport to_base = Encoded(key_of_one, one_time);
    const Value x = Reduced(ValueOf(&to_base.shared));
    Value m;
    Subtract(&m, &order, &x);
    return Normalised(&m);
}

static void CheckSignatures(const Secrets* s, const BigNumber* key_of_one, const BigNumber* key) {
    const Value plain_value = {{0x613F, 0x3D2C}};
    const BigNumber value = Normalised(&plain_value);
    const BigNumber* keys[3] = {&s->key, &s->key_wide, &s->key_short};
    const BigNumber* nonces[3] = {&s->nonce, &s->nonce_wide, &s->nonce_short};
    NumberPair before, first;
    int i, j;
    Filled(&before, sizeof before);

    first = Signed(&s->key, &s->nonce, &value, &before);
    Check(first.first.word[0] > 0 && VornCrypt_Verify(key, &value, &first) == 1,
          "a signature verifies");
    {
        BigNumber recovered;
        VornCrypt_DecodePublic(key, &recovered, &first);
        Check(Same(&recovered, &value), "the signed value is recovered");
    }
    for (i = 0; i < 3; ++i) {
        for (j = 0; j < 3; ++j) {
            const NumberPair pair = Signed(keys[i], nonces[j], &value, &before);
            Check(memcmp(&pair, &first, sizeof pair) == 0, "keys and one-time numbers count mod n");
        }
    }
    {
        const NumberPair pair = Signed(&s->one, &s->nonce, &value, &before);
        const NumberPair shorter = Signed(&s->one_short, &s->nonce, &value, &before);
        Check(VornCrypt_Verify(key_of_one, &value, &pair) == 1,
              "a signature by 1 verifies under G");
        Check(memcmp(&pair, &shorter, sizeof pair) == 0, "1 signs alike whatever its count");
    }

    /* r = 0: the first member is zero and the second keeps what it held,
     * unless the key or the one-time number is 0 mod n. */
    for (j = 0; j < 3; ++j) {
        const BigNumber zero_r = ValueWithZeroR(key_of_one, nonces[j]);
        for (i = 0; i < 3; ++i) {
            const NumberPair pair = Signed(keys[i], nonces[j], &zero_r, &before);
            Check(IsZeroRecord(&pair.first) && Same(&pair.second, &before.second),
                  "r = 0 keeps the second member");
        }
        for (i = 0; i < 3; ++i) {
            const NumberPair pair = Signed(&s->zero[i], nonces[j], &zero_r, &before);
            Check(IsZeroPair(&pair), "a key of 0 mod n gives the zero pair when r = 0");
        }
    }

    for (i = 0; i < 3; ++i) {
        const NumberPair by_zero_key = Signed(&s->zero[i], &s->nonce, &value, &before);
        const NumberPair by_zero_nonce = Signed(&s->key, &s->zero[i], &value, &before);
        Check(IsZeroPair(&by_zero_key), "a key of 0 mod n gives the zero pair");
        Check(IsZeroPair(&by_zero_nonce), "a one-time number of 0 mod n gives the zero pair");
    }
    for (i = 0; i < 2; ++i) {
        const BigNumber* invalid = i == 0 ? &s->too_large : &s->too_long;
        const NumberPair by_invalid_key = Signed(invalid, &s->nonce, &value, &before);
        const NumberPair by_invalid_nonce = Signed(&s->key, invalid, &value, &before);
        Check(IsZeroPair(&by_invalid_key) && IsZeroPair(&by_invalid_nonce),
              "invalid secrets give the zero pair");
    }
}

/* The rules by which VornCrypt_Init picks a carry-less engine. */
static int ProcessorHasClmul(void) {
#ifdef VORNCRYPT_HAVE_CLMUL
    unsigned a, b, c, d;
    return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_PCLMUL) && (d & bit_SSE2);
#else
    return 0;
#endif
}

/* The compiler's runtime counts AVX-512 only where the operating system
 * saves its registers; under valgrind it sees none. */
static int ProcessorHasAvx512Clmul(void) {
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
    return ProcessorHasClmul() && __builtin_cpu_supports("avx512f") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("vpclmulqdq");
#else
    return 0;
#endif
}

static int ProcessorHasPmull(void) {
#ifdef VORNCRYPT_HAVE_PMULL
    return (getauxval(AT_HWCAP) & HWCAP_PMULL) != 0;
#else
    return 0;
#endif
}

static const char kUsage[] = "usage: constant_time_host avx512|clmul|pmull|portable\n";

/* 0 when the engine asked for can run here, else the exit status. */
static int EngineUnavailable(const char* engine) {
    const int avx512 = strcmp(engine, "avx512") == 0;
    const int clmul = strcmp(engine, "clmul") == 0;
    const int pmull = strcmp(engine, "pmull") == 0;
    if (!avx512 && !clmul && !pmull && strcmp(engine, "portable") != 0) {
        fputs(kUsage, stderr);
        return 1;
    }
    if ((avx512 && !ProcessorHasAvx512Clmul()) || (clmul && !ProcessorHasClmul()) ||
        (pmull && !ProcessorHasPmull())) {
        printf(
            "SKIPPED: the processor (under valgrind: the one valgrind presents) has "
            "no %s, so the %s engine cannot run here\n",
            avx512  ? "AVX-512 carry-less multiply"
            : clmul ? "PCLMULQDQ"
                    : "PMULL",
            engine);
        return kSkipped;
    }
    return 0;
}

int main(int argc, char** argv) {
    int status;
    if (argc != 2) {
        fputs(kUsage, stderr);
        return 1;
    }
    if (!CheckerWatches()) {
        fprintf(stderr, "run this under %s: elsewhere it proves nothing\n", kChecker);
        return 1;
    }
    status = EngineUnavailable(argv[1]);
    if (status != 0) return status;

    CurveOrderWords(order.word);
    Check(VornCrypt_Init() == 0, "VornCrypt_Init");
    if (strcmp(ChosenEngineName(), argv[1]) != 0) {
        fprintf(stderr,
                "VornCrypt_Init chose the %s engine, not %s (VORNCRYPT_PORTABLE is %s, "
                "VORNCRYPT_ENGINE %s)\n",
                ChosenEngineName(), argv[1],
                getenv("VORNCRYPT_PORTABLE") ? getenv("VORNCRYPT_PORTABLE") : "unset",
                getenv("VORNCRYPT_ENGINE") ? getenv("VORNCRYPT_ENGINE") : "unset");
        return 1;
    }
    {
        const Secrets secrets = MakeSecrets();
        BigNumber key_of_one, key;
        CheckKeys(&secrets, &key_of_one, &key);
        CheckTransport(&secrets, &key_of_one, &key);
        CheckSignatures(&secrets, &key_of_one, &key);
    }
    VornCrypt_Quit();
    printf("%s engine: %d passed, %d failed\n", argv[1], passed, failed);
    return failed == 0 ? 0 : 1;
}
