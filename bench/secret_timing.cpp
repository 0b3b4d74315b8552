// Timing of the secret paths in the manner of dudect: each operation is
// called many times with a fixed secret and with random secrets, both in
// 1 .. n-1, the two classes interleaved at random, and Welch's t compares
// the times of the two classes (welch_t.h).
//
// The fixed secret is 1, the value with the fewest bits set, written two
// ways, each against random secrets written the same way: with all 16
// words, so that only the value differs between the classes, and
// normalised, its count word the number of its words, as the bindings and
// the tool write secrets: then 1 has a count of 1 and the random ones
// mostly 15 or 16, so the count word must tell nothing either. Each engine
// the processor can run is measured, the portable one by
// VORNCRYPT_PORTABLE, which VornCrypt_Init reads.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "numbers.h"
#include "vorncrypt.h"
#include "welch_t.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kSecondsPerOperation = 5;
constexpr int kBatch = 256;

struct Secrets {
    BigNumber first, second;  // a key and a one-time number, where Sign needs both
};

// The public inputs, made once for each engine.
struct Publics {
    BigNumber public_key, message, value;
};

struct Operation {
    const char* name;
    void (*call)(const Publics&, const Secrets&);
};

void MakePublicKeyCall(const Publics&, const Secrets& s) {
    BigNumber q;
    VornCrypt_MakePublicKey(&q, &s.first);
}

void SignCall(const Publics& p, const Secrets& s) {
    NumberPair pair{};
    VornCrypt_Sign(&s.first, &s.second, &p.value, &pair);
}

void EncodeSecretCall(const Publics& p, const Secrets& s) {
    BigNumber message, shared = s.first;
    VornCrypt_EncodeSecret(&p.public_key, &message, &shared);
}

void DecodeSecretCall(const Publics& p, const Secrets& s) {
    BigNumber shared;
    VornCrypt_DecodeSecret(&s.first, &p.message, &shared);
}

constexpr Operation kOperations[] = {{"MakePublicKey", MakePublicKeyCall},
                                     {"Sign", SignCall},
                                     {"EncodeSecret", EncodeSecretCall},
                                     {"DecodeSecret", DecodeSecretCall}};

// How a caller writes its secrets.
struct Writing {
    const char* fixed_name;
    BigNumber (*write)(BigNumber normalised);
};

BigNumber SixteenWords(BigNumber number) {
    number.word[0] = 16;
    return number;
}

BigNumber AsNormalised(BigNumber number) { return number; }

constexpr Writing kWritings[] = {{"1, count 16", SixteenWords}, {"1, count 1", AsNormalised}};

// Uniform in 1 .. n-1, by rejection from 241-bit values; normalised.
BigNumber RandomSecret(std::mt19937_64& random) {
    static const BigNumber order = BasePointOrder();
    while (true) {
        BigNumber n{};
        for (int i = 1; i <= 16; ++i) n.word[i] = static_cast<uint16_t>(random());
        n.word[16] &= 1;
        int count = 16;
        while (count > 0 && n.word[count] == 0) --count;
        n.word[0] = static_cast<uint16_t>(count);
        if (!IsZero(n) && Compare(n, order) < 0) return n;
    }
}

Publics MakePublics(std::mt19937_64& random) {
    Publics p{};
    const BigNumber d = RandomSecret(random);
    BigNumber e = RandomSecret(random);
    VornCrypt_MakePublicKey(&p.public_key, &d);
    VornCrypt_EncodeSecret(&p.public_key, &p.message, &e);
    p.value = FromUint32(0x3D2C613F);
    return p;
}

// Batches of calls whose inputs are drawn before any of them is timed,
// until the time is up; the first batch warms the caches and is dropped.
std::vector<TimingSample> Measure(const Operation& operation, const Publics& publics,
                                  const Writing& writing, std::mt19937_64& random) {
    const BigNumber one = writing.write(FromUint32(1));
    const Secrets fixed{one, one};
    std::vector<TimingSample> samples;
    const auto end = Clock::now() + std::chrono::duration<double>(kSecondsPerOperation);
    Secrets inputs[kBatch];
    int classes[kBatch];
    for (bool warm = false; Clock::now() < end; warm = true) {
        for (int i = 0; i < kBatch; ++i) {
            classes[i] = random() & 1;
            inputs[i] = classes[i] ? Secrets{writing.write(RandomSecret(random)),
                                             writing.write(RandomSecret(random))}
                                   : fixed;
        }
        for (int i = 0; i < kBatch; ++i) {
            const auto start = Clock::now();
            operation.call(publics, inputs[i]);
            const auto stop = Clock::now();
            if (warm) {
                samples.push_back(
                    {std::chrono::duration<double, std::nano>(stop - start).count(), classes[i]});
            }
        }
    }
    return samples;
}

// Each engine by name; VornCrypt_Init refuses one the processor lacks.
void MeasureEngine(const char* engine, std::mt19937_64& random) {
    setenv("VORNCRYPT_ENGINE", engine, 1);
    if (VornCrypt_Init() != 0) {
        std::fprintf(stderr, "no %s engine on this processor\n", engine);
        return;
    }
    const Publics publics = MakePublics(random);
    for (const Operation& operation : kOperations) {
        for (const Writing& writing : kWritings) {
            const std::vector<TimingSample> samples = Measure(operation, publics, writing, random);
            const TimingVerdict v = JudgeTimings(samples.data(), samples.size());
            char crop[16] = "all";
            if (v.crop < 1) std::snprintf(crop, sizeof crop, "%.1f %%", 100 * v.crop);
            std::printf("| %s | %s | %s | %zu | %.2f | %s |\n", engine, operation.name,
                        writing.fixed_name, v.calls, v.largest_t, crop);
            std::fflush(stdout);
        }
    }
    VornCrypt_Quit();
}

}  // namespace

int main() {
    std::random_device seed;
    std::mt19937_64 random((uint64_t{seed()} << 32) | seed());
    std::printf(
        "Fixed secret 1 against random secrets in 1 .. n-1 written the same way, %g s an "
        "operation and writing; |t| above 4.5 tells the classes apart\n\n",
        kSecondsPerOperation);
    std::printf("| engine | operation | fixed secret | calls | largest |t| | at crop |\n");
    std::printf("|---|---|---|---|---|---|\n");
    unsetenv("VORNCRYPT_PORTABLE");
    for (const char* engine : {"avx512", "clmul", "portable"}) MeasureEngine(engine, random);
    return 0;
}
