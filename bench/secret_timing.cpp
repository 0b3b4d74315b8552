// Timing of the secret paths in the manner of dudect: each operation is
// called many times with a fixed secret and with random secrets, both in
// 1 .. n-1, the two classes interleaved at random, and Welch's t compares
// the times of the two classes: over all calls, and over the calls below
// each of several percentiles, as cropping cuts the long tail that
// interrupts add. A |t| above 4.5 says the times tell the classes apart; a
// smaller one, that this many calls could not.
//
// Every secret is written with count word 16, so that the count, which is no
// secret, is the same in both classes. The fixed secret is 1, the value
// with the fewest bits set. Each engine the processor can run is measured,
// the portable one by VORNCRYPT_PORTABLE, which VornCrypt_Init reads.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "numbers.h"
#include "vorncrypt.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kSecondsPerOperation = 5;
constexpr int kBatch = 256;
constexpr int kCrops = 10;  // below the 50, 75, 87.5, ... 99.9 % percentiles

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

// Written with all 16 words, the top ones zero.
BigNumber SixteenWords(BigNumber number) {
    number.word[0] = 16;
    return number;
}

BigNumber FixedSecret() { return SixteenWords(FromUint32(1)); }

// Uniform in 1 .. n-1, by rejection from 241-bit values.
BigNumber RandomSecret(std::mt19937_64& random) {
    static const BigNumber order = BasePointOrder();
    while (true) {
        BigNumber n{};
        for (int i = 1; i <= 16; ++i) n.word[i] = static_cast<uint16_t>(random());
        n.word[16] &= 1;
        int count = 16;
        while (count > 0 && n.word[count] == 0) --count;
        n.word[0] = static_cast<uint16_t>(count);
        if (!IsZero(n) && Compare(n, order) < 0) return SixteenWords(n);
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

struct Sample {
    double nanoseconds;
    bool random_class;
};

// Batches of calls whose inputs are drawn before any of them is timed,
// until the time is up; the first batch warms the caches and is dropped.
std::vector<Sample> Measure(const Operation& operation, const Publics& publics,
                            std::mt19937_64& random) {
    const Secrets fixed{FixedSecret(), FixedSecret()};
    std::vector<Sample> samples;
    const auto end = Clock::now() + std::chrono::duration<double>(kSecondsPerOperation);
    Secrets inputs[kBatch];
    bool classes[kBatch];
    for (bool warm = false; Clock::now() < end; warm = true) {
        for (int i = 0; i < kBatch; ++i) {
            classes[i] = random() & 1;
            inputs[i] = classes[i] ? Secrets{RandomSecret(random), RandomSecret(random)} : fixed;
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

// Count, mean and sum of squared deviations, by Welford's update.
struct Moments {
    double count = 0, mean = 0, squares = 0;

    void Add(double x) {
        count += 1;
        const double delta = x - mean;
        mean += delta / count;
        squares += delta * (x - mean);
    }
};

double WelchT(const Moments& a, const Moments& b) {
    const double variance =
        a.squares / (a.count - 1) / a.count + b.squares / (b.count - 1) / b.count;
    return (a.mean - b.mean) / std::sqrt(variance);
}

// t over the samples below the threshold.
double TBelow(const std::vector<Sample>& samples, double threshold) {
    Moments fixed, random;
    for (const Sample& s : samples) {
        if (s.nanoseconds <= threshold) (s.random_class ? random : fixed).Add(s.nanoseconds);
    }
    return WelchT(fixed, random);
}

struct Verdict {
    double largest_t;
    double crop;  // the share of calls kept where it was found, 1 for all
    size_t calls;
};

// The largest |t| over all samples and the crops at percentiles
// 1 - 2^-(c+1) of both classes' times together.
Verdict Judge(const std::vector<Sample>& samples) {
    std::vector<double> sorted;
    for (const Sample& s : samples) sorted.push_back(s.nanoseconds);
    std::sort(sorted.begin(), sorted.end());
    Verdict verdict{std::fabs(TBelow(samples, sorted.back())), 1.0, samples.size()};
    for (int c = 0; c < kCrops; ++c) {
        const double kept = 1 - std::ldexp(1.0, -(c + 1));
        const double t =
            std::fabs(TBelow(samples, sorted[static_cast<size_t>(kept * (sorted.size() - 1))]));
        if (t > verdict.largest_t) verdict = Verdict{t, kept, samples.size()};
    }
    return verdict;
}

void MeasureEngine(const char* engine, std::mt19937_64& random) {
    if (VornCrypt_Init() != 0) {
        std::fprintf(stderr, "VornCrypt_Init failed\n");
        std::exit(1);
    }
    const Publics publics = MakePublics(random);
    for (const Operation& operation : kOperations) {
        const Verdict v = Judge(Measure(operation, publics, random));
        char crop[16] = "all";
        if (v.crop < 1) std::snprintf(crop, sizeof crop, "%.1f %%", 100 * v.crop);
        std::printf("| %s | %s | %zu | %.2f | %s |\n", engine, operation.name, v.calls, v.largest_t,
                    crop);
        std::fflush(stdout);
    }
    VornCrypt_Quit();
}

}  // namespace

int main() {
    std::random_device seed;
    std::mt19937_64 random((uint64_t{seed()} << 32) | seed());
    std::printf(
        "Fixed secret 1 against random secrets in 1 .. n-1, %g s an operation; "
        "|t| above 4.5 tells the classes apart\n\n",
        kSecondsPerOperation);
    std::printf("| engine | operation | calls | largest |t| | at crop |\n");
    std::printf("|---|---|---|---|---|\n");
    if (__builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2")) {
        unsetenv("VORNCRYPT_PORTABLE");
        MeasureEngine("carry-less", random);
    }
    setenv("VORNCRYPT_PORTABLE", "1", 1);
    MeasureEngine("portable", random);
    return 0;
}
