// Building and freeing the tables, with the heap replaced by a counting
// allocator that can be told to fail. This file defines the two
// table-memory functions itself, so the linker takes them instead of the
// library's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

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
// features from cpuid on x86 and from the identification register on ARMv8
// (which Linux lets processes read), the variable from the environment.
bool PortableRequested() {
    const char* value = std::getenv("VORNCRYPT_PORTABLE");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

#ifdef VORNCRYPT_HAVE_CLMUL
bool ProcessorHasClmul() {
    unsigned a, b, c, d;
    return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_PCLMUL) && (d & bit_SSE2);
}
#elif defined(VORNCRYPT_HAVE_PMULL)
// PMULL is there when ID_AA64ISAR0_EL1's AES field is 2 or more.
bool ProcessorHasPmull() {
    uint64_t isa;
    __asm__("mrs %0, ID_AA64ISAR0_EL1" : "=r"(isa));
    return ((isa >> 4) & 0xF) >= 2;
}
#endif

// The tests run once as they are and once with VORNCRYPT_PORTABLE=1; each
// run must exercise the engine it is meant to.
TEST_F(TableLifetime, KeepsTheEngineTheProcessorAndTheEnvironmentAskFor) {
    ASSERT_EQ(BuildCurveTables(), 0);
    if (PortableRequested()) {
        EXPECT_EQ(ChosenCurveEngine(), &kPortableEngine);
        return;
    }
#ifdef VORNCRYPT_HAVE_CLMUL
    EXPECT_EQ(ChosenCurveEngine(), ProcessorHasClmul() ? &kClmulEngine : &kPortableEngine);
#elif defined(VORNCRYPT_HAVE_PMULL)
    EXPECT_EQ(ChosenCurveEngine(), ProcessorHasPmull() ? &kPmullEngine : &kPortableEngine);
#else
    GTEST_SKIP() << "no independent reading of this processor's features";
#endif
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
