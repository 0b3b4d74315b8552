// The primitives that decide the operations' cost, on each engine: field
// products, squares and inverses, and the curve's multiplications. This
// unit is compiled for the carry-less multiply instructions, so it runs
// only on processors that have them.
#include <benchmark/benchmark.h>

#include <random>

#include "bignum/modular.h"
#include "curve/compress.h"
#include "cpu/features.h"
#include "curve/engine.h"
#include "curve/order.h"
#include "curve/tables.h"
#include "field/chains.h"
#include "field/clmul.h"
#include "field/portable.h"

namespace vorncrypt {
namespace {

// Times single operations on fixed, seeded inputs, so that the engines are compared on the same
// numbers. The field benchmarks are templates over the field type, while the curve benchmarks
// receive a CurveEngine pointer and call through its function members. Each curve benchmark asks
// Runs first and returns if the engine cannot run, then takes its tables from TablesFor, and only
// then enters the timed loop.
FieldElement RandomElement(uint64_t seed) {
    std::mt19937_64 random(seed);
    // The shift clears the top bit of the last word, leaving 3 * 64 + 63 = 255 random bits. Braced
    // initialisers are evaluated left to right, so a seed gives the same words under any compiler.
    return FieldElement{{random(), random(), random(), random() >> 1}};
}

Uint256 RandomScalar(uint64_t seed) {
    std::mt19937_64 random(seed);
    Uint256 k;
    for (uint32_t& limb : k.limb) limb = static_cast<uint32_t>(random());
    // The limbs are filled without regard to the order, so the value is reduced in place before it
    // is used as a scalar.
    ModReduce(k, k, kOrder);
    return k;
}

template <class F>
void FieldMultiplyBench(benchmark::State& state) {
    // Load turns the element into the engine's own form once, outside the timing.
    auto a = F::Load(RandomElement(1));
    const auto b = F::Load(RandomElement(2));
    for (auto _ : state) {
        // The product becomes the next operand, so each multiplication waits for the one before:
        // this measures latency, not how many could overlap.
        a = F::Multiply(a, b);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(FieldMultiplyBench<ClmulField>)->Name("Primitives/FieldMultiply/clmul");
BENCHMARK(FieldMultiplyBench<PortableField>)->Name("Primitives/FieldMultiply/portable");

template <class F>
void FieldSquareBench(benchmark::State& state) {
    auto a = F::Load(RandomElement(3));
    for (auto _ : state) {
        // Chained like the product above, so squares cannot overlap either.
        a = F::Square(a);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(FieldSquareBench<ClmulField>)->Name("Primitives/FieldSquare/clmul");
BENCHMARK(FieldSquareBench<PortableField>)->Name("Primitives/FieldSquare/portable");

template <class F>
void FieldInvertBench(benchmark::State& state) {
    auto a = F::Load(RandomElement(4));
    for (auto _ : state) {
        // The inverse of an inverse is the starting value, so the loop alternates between two
        // operands, each pass waiting for the last.
        a = FieldInvert<F>(a);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(FieldInvertBench<ClmulField>)->Name("Primitives/FieldInvert/clmul");
BENCHMARK(FieldInvertBench<PortableField>)->Name("Primitives/FieldInvert/portable");

void ModMultiplyBench(benchmark::State& state) {
    Uint256 a = RandomScalar(5);
    const Uint256 b = RandomScalar(6);
    for (auto _ : state) {
        // The first operand is also the output, which chains the passes; b and the modulus stay
        // fixed.
        ModMultiply(a, a, b, kOrder);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(ModMultiplyBench)->Name("Primitives/ModMultiply");

// The curve's operations on one engine, with tables built for it.
struct EngineTables {
    explicit EngineTables(const CurveEngine& engine) : tables(new CurveTables) {
        // Set before the tables are built. UnpackPoint is passed the tables but no engine, so this
        // pointer is what names the engine there; the engine must outlive the tables.
        tables->engine = &engine;
        engine.build_tables(*tables);
    }
    // The struct owns its tables through a plain pointer and must not be copied, or they would be
    // deleted twice. TablesFor builds it in place and hands out references only.
    ~EngineTables() { delete tables; }
    CurveTables* tables;
};

const CurveTables& TablesFor(const CurveEngine& engine) {
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
    // Built only when asked for, on a processor that has the engine.
    if (&engine == &kAvx512Engine) {
        static const EngineTables avx512(kAvx512Engine);
        return *avx512.tables;
    }
#endif
    static const EngineTables clmul(kClmulEngine);
    static const EngineTables portable(kPortableEngine);
    return *(&engine == &kClmulEngine ? clmul : portable).tables;
}

// The AVX-512 engine beside the others where this build has it; its
// benchmarks report an error where the processor lacks it.
bool Runs(benchmark::State& state, const CurveEngine* engine) {
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
    // A build that has this engine may still run on a processor without it, hence a run-time test
    // inside the macro.
    if (engine == &kAvx512Engine && !CpuHasAvx512Clmul()) {
        state.SkipWithError("no AVX-512 carry-less multiply here");
        return false;
    }
#endif
    (void)state;
    (void)engine;
    return true;
}

void BaseMultiplyBench(benchmark::State& state, const CurveEngine* engine) {
    if (!Runs(state, engine)) return;
    const CurveTables& tables = TablesFor(*engine);
    const Uint256 k = RandomScalar(7);
    AffinePoint p;
    for (auto _ : state) {
        // The scalar is the same on each pass and the point is only an output, so unlike the field
        // benchmarks the passes are not chained.
        engine->base_multiply(p, k, tables);
        benchmark::DoNotOptimize(p);
    }
}
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
BENCHMARK_CAPTURE(BaseMultiplyBench, avx512, &kAvx512Engine)->Name("Curve/BaseMultiply/avx512");
#endif
BENCHMARK_CAPTURE(BaseMultiplyBench, clmul, &kClmulEngine)->Name("Curve/BaseMultiply/clmul");
BENCHMARK_CAPTURE(BaseMultiplyBench, portable, &kPortableEngine)
    ->Name("Curve/BaseMultiply/portable");

void LadderBench(benchmark::State& state, const CurveEngine* engine) {
    if (!Runs(state, engine)) return;
    const CurveTables& tables = TablesFor(*engine);
    const Uint256 k = RandomScalar(8);
    FieldElement x;
    for (auto _ : state) {
        // Takes and returns only an x coordinate; the base point's x stands in for a peer's point.
        engine->ladder(x, k, tables.base.x, tables);
        benchmark::DoNotOptimize(x);
    }
}
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
BENCHMARK_CAPTURE(LadderBench, avx512, &kAvx512Engine)->Name("Curve/Ladder/avx512");
#endif
BENCHMARK_CAPTURE(LadderBench, clmul, &kClmulEngine)->Name("Curve/Ladder/clmul");
BENCHMARK_CAPTURE(LadderBench, portable, &kPortableEngine)->Name("Curve/Ladder/portable");

void UnpackBench(benchmark::State& state, const CurveEngine* engine) {
    if (!Runs(state, engine)) return;
    const CurveTables& tables = TablesFor(*engine);
    // A comb table entry serves as a ready-made curve point. It is packed once here, so the loop
    // times the unpacking alone.
    const Uint256 packed = PackPoint(tables.comb[3][5]);
    AffinePoint p;
    for (auto _ : state) benchmark::DoNotOptimize(UnpackPoint(p, packed, tables));
}
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
BENCHMARK_CAPTURE(UnpackBench, avx512, &kAvx512Engine)->Name("Curve/Unpack/avx512");
#endif
// Unpacking, the subgroup test and the joint multiplication are registered for the carry-less
// engines only, not for the portable one.
BENCHMARK_CAPTURE(UnpackBench, clmul, &kClmulEngine)->Name("Curve/Unpack/clmul");

void SubgroupBench(benchmark::State& state, const CurveEngine* engine) {
    if (!Runs(state, engine)) return;
    PointOrbit orbit;
    const AffinePoint p = TablesFor(*engine).comb[3][5];
    // The call yields a verdict and also fills orbit; both are part of the measured cost.
    for (auto _ : state) benchmark::DoNotOptimize(engine->orbit_in_subgroup(orbit, p));
}
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
BENCHMARK_CAPTURE(SubgroupBench, avx512, &kAvx512Engine)->Name("Curve/OrbitInSubgroup/avx512");
#endif
BENCHMARK_CAPTURE(SubgroupBench, clmul, &kClmulEngine)->Name("Curve/OrbitInSubgroup/clmul");

void JointMultiplyBench(benchmark::State& state, const CurveEngine* engine) {
    if (!Runs(state, engine)) return;
    const CurveTables& tables = TablesFor(*engine);
    PointOrbit orbit;
    // Called for the orbit it fills, which joint_multiply reads on each pass; without it the loop
    // would work on uninitialised points.
    engine->orbit_in_subgroup(orbit, tables.comb[3][5]);
    const Uint256 s = RandomScalar(9), r = RandomScalar(10);
    FieldElement x;
    for (auto _ : state) {
        engine->joint_multiply(x, s, r, orbit, tables);
        benchmark::DoNotOptimize(x);
    }
}
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
BENCHMARK_CAPTURE(JointMultiplyBench, avx512, &kAvx512Engine)
    ->Name("Curve/JointMultiply/avx512");
#endif
BENCHMARK_CAPTURE(JointMultiplyBench, clmul, &kClmulEngine)->Name("Curve/JointMultiply/clmul");

}  // namespace
}  // namespace vorncrypt
