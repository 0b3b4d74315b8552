// The C helper's check of an activation token beside its check of a
// license key, each as a program calls it at start: a token costs one
// signature recovery and one digest, as a license does.
#include <benchmark/benchmark.h>

#include <random>

#include "vorncrypt.h"
#include "vorncrypt_license.h"

namespace {

const char kName[] = "Ada Lovelace";

struct Signed {
    BigNumber public_key{};
    unsigned char machine[VORNCRYPT_MACHINE_ID_SIZE] = {};
    char key[133] = {};
    char token[133] = {};
    VornCryptActivation activation{1, 1, 30000000};

    Signed() {
        VornCrypt_Init();
        std::mt19937_64 random(5);
        BigNumber private_key{}, one_time{}, other{};
        for (BigNumber* number : {&private_key, &one_time, &other}) {
            number->word[0] = 15;
            for (int i = 1; i <= 15; ++i) number->word[i] = static_cast<uint16_t>(random());
            number->word[15] |= 0x8000;
        }
        VornCrypt_MakePublicKey(&public_key, &private_key);
        const VornCryptLicense license{7, 0, 0, 0, 5, 1};
        VornCryptMachine_IdOf(7, "0123456789abcdef0123456789abcdef", 32, machine);
        VornCryptLicense_Issue(&private_key, &one_time, kName, &license, key);
        VornCryptActivation_Sign(&private_key, &other, kName, key, machine, &activation, token);
    }
};

const Signed& TheSigned() {
    static const Signed made;
    return made;
}

void LicenseCheck(benchmark::State& state) {
    const Signed& made = TheSigned();
    for (auto _ : state) {
        VornCryptLicense license;
        int32_t days_left = 0;
        benchmark::DoNotOptimize(VornCryptLicense_Check(&made.public_key, kName, made.key, 20000,
                                                        nullptr, 0, &license, &days_left));
    }
}
BENCHMARK(LicenseCheck)->Name("Helper/LicenseCheck");

void TokenCheck(benchmark::State& state) {
    const Signed& made = TheSigned();
    for (auto _ : state) {
        VornCryptActivation activation;
        benchmark::DoNotOptimize(VornCryptActivation_Check(&made.public_key, kName, made.key,
                                                           made.machine, made.token, 29000000,
                                                           &activation));
    }
}
BENCHMARK(TokenCheck)->Name("Helper/TokenCheck");

}  // namespace
