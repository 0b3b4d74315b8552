// The library's exported operations, called through the shared library as
// a host calls them, and the internal primitives that decide their cost.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bignum/bignum.h"
#include "curve/curve.h"
#include "curve/domain.h"
#include "field/field.h"
#include "field/tables.h"
#include "numbers.h"
#include "vorncrypt.h"

namespace {

using namespace vorncrypt;

// A fixed scalar in 1 .. n-1 drawn from a seeded generator.
BigNumber Scalar(uint64_t seed) {
    std::mt19937_64 random(seed);
    BigNumber k{};
    k.word[0] = 16;
    for (int i = 1; i <= 16; ++i) k.word[i] = static_cast<uint16_t>(random());
    k.word[16] = 0;
    NumNormalise(k);
    return k;
}

FieldElement Element(uint64_t seed) {
    std::mt19937_64 random(seed);
    FieldElement e{};
    e.word[0] = kFieldDegree;
    for (int i = 1; i <= kFieldDegree; ++i)
        e.word[i] = static_cast<uint16_t>(1 + random() % 0x7FFE);
    return e;
}

struct Keys {
    BigNumber private_key = Scalar(1);
    BigNumber one_time = Scalar(2);
    BigNumber value = FromUint32(0x3D2C613F);
    BigNumber public_key{};
    NumberPair pair{};
    BigNumber message{};
    std::string pair_text;

    Keys() {
        VornCrypt_Init();
        VornCrypt_MakePublicKey(&public_key, &private_key);
        VornCrypt_Sign(&private_key, &one_time, &value, &pair);
        BigNumber e = Scalar(3);
        VornCrypt_EncodeSecret(&public_key, &message, &e);
        pair_text = FormatPairText(pair);
    }
};

const Keys& TheKeys() {
    static const Keys keys;
    return keys;
}

void DoCRCDataThroughput(benchmark::State& state) {
    std::vector<unsigned char> data(64 * 1024);
    std::mt19937 random(4);
    for (auto& byte : data) byte = static_cast<unsigned char>(random());
    for (auto _ : state) {
        uint32_t crc = 0xFFFFFFFF;
        DoCRCData(data.data(), &crc, static_cast<int32_t>(data.size()));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(DoCRCDataThroughput)->Name("VornCrypt/DoCRCData/64KiB");

void UserCrc(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(CalcUserCRC("  Ada   LOVELACE "));
}
BENCHMARK(UserCrc)->Name("VornCrypt/CalcUserCRC");

void ReadPairText(benchmark::State& state) {
    const Keys& keys = TheKeys();
    NumberPair pair;
    for (auto _ : state) benchmark::DoNotOptimize(AssembleKeys(&pair, keys.pair_text.c_str()));
}
BENCHMARK(ReadPairText)->Name("VornCrypt/AssembleKeys");

void MakePublicKey(benchmark::State& state) {
    const Keys& keys = TheKeys();
    BigNumber public_key;
    for (auto _ : state) {
        VornCrypt_MakePublicKey(&public_key, &keys.private_key);
        benchmark::DoNotOptimize(public_key);
    }
}
BENCHMARK(MakePublicKey)->Name("VornCrypt/MakePublicKey");

void Sign(benchmark::State& state) {
    const Keys& keys = TheKeys();
    NumberPair pair;
    for (auto _ : state) {
        VornCrypt_Sign(&keys.private_key, &keys.one_time, &keys.value, &pair);
        benchmark::DoNotOptimize(pair);
    }
}
BENCHMARK(Sign)->Name("VornCrypt/Sign");

void Verify(benchmark::State& state) {
    const Keys& keys = TheKeys();
    for (auto _ : state) {
        if (VornCrypt_Verify(&keys.public_key, &keys.value, &keys.pair) != 1) {
            state.SkipWithError("signature did not verify");
        }
    }
}
BENCHMARK(Verify)->Name("VornCrypt/Verify");

void DecodePublic(benchmark::State& state) {
    const Keys& keys = TheKeys();
    BigNumber value;
    for (auto _ : state) {
        VornCrypt_DecodePublic(&keys.public_key, &value, &keys.pair);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(DecodePublic)->Name("VornCrypt/DecodePublic");

void EncodeSecret(benchmark::State& state) {
    const Keys& keys = TheKeys();
    const BigNumber e = Scalar(5);
    BigNumber message;
    for (auto _ : state) {
        BigNumber shared = e;
        VornCrypt_EncodeSecret(&keys.public_key, &message, &shared);
        benchmark::DoNotOptimize(shared);
    }
}
BENCHMARK(EncodeSecret)->Name("VornCrypt/EncodeSecret");

void DecodeSecret(benchmark::State& state) {
    const Keys& keys = TheKeys();
    BigNumber shared;
    for (auto _ : state) {
        VornCrypt_DecodeSecret(&keys.private_key, &keys.message, &shared);
        benchmark::DoNotOptimize(shared);
    }
}
BENCHMARK(DecodeSecret)->Name("VornCrypt/DecodeSecret");

void InitAndQuit(benchmark::State& state) {
    for (auto _ : state) {
        VornCrypt_Quit();
        benchmark::DoNotOptimize(VornCrypt_Init());
    }
}
BENCHMARK(InitAndQuit)->Name("VornCrypt/Init");

// The primitives, on the library's layers linked in directly.
class Primitives : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override { BuildFieldTables(); }
};

BENCHMARK_F(Primitives, FieldMultiply)(benchmark::State& state) {
    const FieldElement a = Element(6), b = Element(7);
    FieldElement r;
    for (auto _ : state) {
        FieldMultiply(r, a, b);
        benchmark::DoNotOptimize(r);
    }
}

BENCHMARK_F(Primitives, FieldSquare)(benchmark::State& state) {
    const FieldElement a = Element(8);
    FieldElement r;
    for (auto _ : state) {
        FieldSquare(r, a);
        benchmark::DoNotOptimize(r);
    }
}

BENCHMARK_F(Primitives, FieldInvert)(benchmark::State& state) {
    const FieldElement a = Element(9);
    FieldElement r;
    for (auto _ : state) benchmark::DoNotOptimize(FieldInvert(r, a));
}

BENCHMARK_F(Primitives, FieldSolveQuadratic)(benchmark::State& state) {
    FieldElement q = Element(10);
    q.word[1] &= 0x7FFE;  // trace 0: solvable
    FieldElement p;
    for (auto _ : state) benchmark::DoNotOptimize(FieldSolveQuadratic(p, q));
}

BENCHMARK_F(Primitives, PointAdd)(benchmark::State& state) {
    CurvePoint q = BasePoint;
    PointDouble(q);
    for (auto _ : state) {
        CurvePoint p = BasePoint;
        PointAdd(p, q);
        benchmark::DoNotOptimize(p);
    }
}

BENCHMARK_F(Primitives, PointDouble)(benchmark::State& state) {
    for (auto _ : state) {
        CurvePoint p = BasePoint;
        PointDouble(p);
        benchmark::DoNotOptimize(p);
    }
}

BENCHMARK_F(Primitives, PointMultiply241)(benchmark::State& state) {
    const BigNumber k = Scalar(11);
    for (auto _ : state) {
        CurvePoint p = BasePoint;
        PointMultiply(p, k);
        benchmark::DoNotOptimize(p);
    }
}

BENCHMARK_F(Primitives, NumMulMod)(benchmark::State& state) {
    const BigNumber a = Scalar(12), b = Scalar(13);
    BigNumber r;
    for (auto _ : state) {
        NumMulMod(r, a, b, BaseOrder);
        benchmark::DoNotOptimize(r);
    }
}

}  // namespace
