// Building and freeing the tables, with the heap replaced by a counting
// allocator that can be told to fail. This file defines the two
// table-memory functions itself, so the linker takes them instead of the
// library's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cpu/platform.h"
#ifdef VORNCRYPT_HAVE_CLMUL
#include <cpuid.h>
#endif

#include "curve/engine.h"
#include "curve/table_memory.h"
#include "curve/tables.h"

namespace {

int allocations = 0;
int fail_at_allocation = 0;  // 0: never fail
std::set<void*> live;

}  // namespace

namespace vorncrypt {

void* AllocateTables(size_t size) {
    ++allocations;
    if (allocations == fail_at_allocation) return nullptr;
    void* memory = std::malloc(size);
    live.insert(memory);
    return memory;
}

void ReleaseTables(void* tables) {
    if (tables != nullptr) {
        EXPECT_EQ(live.erase(tables), 1u) << "freed twice or never allocated";
    }
    std::free(tables);
}

namespace {

class TableLifetime : public ::testing::Test {
protected:
    void SetUp() override {
        allocations = 0;
        fail_at_allocation = 0;
    }
    void TearDown() override {
        FreeCurveTables();
        EXPECT_TRUE(live.empty());
    }
};

TEST_F(TableLifetime, BuildsOnceAndFrees) {
    EXPECT_EQ(CurveTablesOrNull(), nullptr);
    EXPECT_EQ(BuildCurveTables(), 0);
    const CurveTables* first = CurveTablesOrNull();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(BuildCurveTables(), 0);
    EXPECT_EQ(CurveTablesOrNull(), first);
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(ChosenCurveEngine(), first->engine);
    FreeCurveTables();
    EXPECT_TRUE(live.empty());
    EXPECT_EQ(CurveTablesOrNull(), nullptr);
    EXPECT_EQ(ChosenCurveEngine(), nullptr);
    FreeCurveTables();  // nothing left to free: does nothing
    EXPECT_EQ(BuildCurveTables(), 0);
    EXPECT_NE(CurveTablesOrNull(), nullptr);
}

// The engine's rule, read here without the library's help: the processor's
// features from cpuid and the compiler's runtime on x86 and from the
// identification register on ARMv8 (which Linux lets processes read), the
// variables from the environment.
bool Set(const char* value) { return value != nullptr && value[0] != '\0'; }

bool PortableRequested() {
    const char* value = std::getenv("VORNCRYPT_PORTABLE");
    return Set(value) && std::strcmp(value, "0") != 0;
}

#ifdef VORNCRYPT_HAVE_CLMUL
bool ProcessorHasClmul() {
    unsigned a, b, c, d;
    return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_PCLMUL) && (d & bit_SSE2);
}
#endif
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
// The runtime counts an AVX-512 feature only where the operating system
// saves the registers (XGETBV), as the library must.
bool ProcessorHasAvx512Clmul() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2") &&
           __builtin_cpu_supports("vpclmulqdq") && ProcessorHasClmul();
}
#endif
#ifdef VORNCRYPT_HAVE_PMULL
// PMULL is there when ID_AA64ISAR0_EL1's AES field is 2 or more.
bool ProcessorHasPmull() {
    uint64_t isa;
    __asm__("mrs %0, ID_AA64ISAR0_EL1" : "=r"(isa));
    return ((isa >> 4) & 0xF) >= 2;
}
#endif

struct KnownEngine {
    const char* name;
    const CurveEngine* engine;
    bool runs_here;
};

// The fastest first.
std::vector<KnownEngine> EnginesOfThisBuild() {
    return {
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
        {"avx512", &kAvx512Engine, ProcessorHasAvx512Clmul()},
#endif
#ifdef VORNCRYPT_HAVE_CLMUL
        {"clmul", &kClmulEngine, ProcessorHasClmul()},
#endif
#ifdef VORNCRYPT_HAVE_PMULL
        {"pmull", &kPmullEngine, ProcessorHasPmull()},
#endif
        {"portable", &kPortableEngine, true},
    };
}

// The engine the environment and the processor ask for; nullptr where
// VornCrypt_Init must fail.
const CurveEngine* Expected() {
    if (PortableRequested()) return &kPortableEngine;
    const char* name = std::getenv("VORNCRYPT_ENGINE");
    for (const KnownEngine& known : EnginesOfThisBuild()) {
        if (Set(name) ? std::strcmp(name, known.name) == 0 : known.runs_here) {
            return known.runs_here ? known.engine : nullptr;
        }
    }
    return nullptr;
}

// Windows has no setenv; its _putenv_s with "" removes the variable.
void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

void ExpectTheChoice(const char* environment) {
    const CurveEngine* expected = Expected();
    EXPECT_EQ(BuildCurveTables(), expected != nullptr ? 0 : 1) << environment;
    EXPECT_EQ(ChosenCurveEngine(), expected) << environment;
    FreeCurveTables();
}

// The tests run with the environment as the workflow sets it (nothing, or
// VORNCRYPT_PORTABLE=1); each run must exercise the engine it is meant to.
TEST_F(TableLifetime, KeepsTheEngineTheProcessorAndTheEnvironmentAskFor) {
    ExpectTheChoice("as the workflow set it");
}

// No name, every name, and names no engine has, with and without
// VORNCRYPT_PORTABLE, which wins; "" and "0" leave it unset.
TEST_F(TableLifetime, ChoosesTheEngineNamedWhereTheProcessorHasIt) {
    const std::string portable =
        Set(std::getenv("VORNCRYPT_PORTABLE")) ? std::getenv("VORNCRYPT_PORTABLE") : "";
    const std::string engine =
        Set(std::getenv("VORNCRYPT_ENGINE")) ? std::getenv("VORNCRYPT_ENGINE") : "";
    for (const char* forced : {"", "0", "1"}) {
        for (const char* name : {"", "avx512", "clmul", "pmull", "portable", "gfni", "AVX512"}) {
            SetVariable("VORNCRYPT_PORTABLE", forced);
            SetVariable("VORNCRYPT_ENGINE", name);
            ExpectTheChoice(
                (std::string("VORNCRYPT_PORTABLE=") + forced + " VORNCRYPT_ENGINE=" + name)
                    .c_str());
        }
    }
    SetVariable("VORNCRYPT_PORTABLE", portable);
    SetVariable("VORNCRYPT_ENGINE", engine);
}

TEST_F(TableLifetime, FailedAllocationKeepsNothing) {
    fail_at_allocation = 1;
    EXPECT_EQ(BuildCurveTables(), 1);
    EXPECT_EQ(CurveTablesOrNull(), nullptr);
    EXPECT_TRUE(live.empty());
    EXPECT_EQ(BuildCurveTables(), 0);
    EXPECT_NE(CurveTablesOrNull(), nullptr);
}

}  // namespace
}  // namespace vorncrypt
