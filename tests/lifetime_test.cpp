// Building and freeing the field tables, with the heap replaced by a
// counting allocator that can be told to fail. This file defines the two
// table-memory functions itself, so the linker takes them instead of the
// library's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "field/table_memory.h"
#include "field/tables.h"

namespace {

int allocations = 0;
int fail_at_allocation = 0;  // 0: never fail
std::set<uint16_t*> live;

}  // namespace

namespace vorncrypt {

uint16_t* AllocateTableWords(size_t count) {
    ++allocations;
    if (allocations == fail_at_allocation) return nullptr;
    auto* words = static_cast<uint16_t*>(std::malloc(count * sizeof(uint16_t)));
    live.insert(words);
    return words;
}

void ReleaseTableWords(uint16_t* words) {
    if (words != nullptr) {
        EXPECT_EQ(live.erase(words), 1u) << "freed twice or never allocated";
    }
    std::free(words);
}

}  // namespace vorncrypt

namespace vorncrypt {
namespace {

class TableLifetime : public ::testing::Test {
protected:
    void SetUp() override {
        allocations = 0;
        fail_at_allocation = 0;
    }
    void TearDown() override {
        FreeFieldTables();
        EXPECT_TRUE(live.empty());
    }
};

TEST_F(TableLifetime, BuildsOnceAndFreesBoth) {
    EXPECT_FALSE(FieldTablesPresent());
    EXPECT_EQ(BuildFieldTables(), 0);
    EXPECT_EQ(BuildFieldTables(), 0);
    EXPECT_EQ(allocations, 2);
    EXPECT_EQ(live.size(), 2u);
    EXPECT_TRUE(FieldTablesPresent());
    FreeFieldTables();
    EXPECT_TRUE(live.empty());
    EXPECT_FALSE(FieldTablesPresent());
    FreeFieldTables();  // nothing left to free: does nothing
    EXPECT_EQ(BuildFieldTables(), 0);
    EXPECT_EQ(ExpTable[15], 3);
}

TEST_F(TableLifetime, FailedAllocationKeepsNoTable) {
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        allocations = 0;
        fail_at_allocation = failing;
        EXPECT_EQ(BuildFieldTables(), 1);
        EXPECT_FALSE(FieldTablesPresent());
        EXPECT_EQ(ExpTable, nullptr);
        EXPECT_EQ(LogTable, nullptr);
        EXPECT_TRUE(live.empty());
    }
    fail_at_allocation = 0;
    EXPECT_EQ(BuildFieldTables(), 0);
    EXPECT_TRUE(FieldTablesPresent());
}

}  // namespace
}  // namespace vorncrypt
