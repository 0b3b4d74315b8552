/*
 * Builds the two tables by stepping through the powers of a, and frees them; the pointers are
 * plain globals, so callers must keep both apart from lookups.
 */
#include "field/tables.h"

#include "field/table_memory.h"

namespace vorncrypt {

uint16_t* ExpTable = nullptr;
uint16_t* LogTable = nullptr;

namespace {

void FillTables() {
    uint32_t power = 1;
    for (uint32_t i = 0; i < kTableWords; ++i) {
        ExpTable[i] = static_cast<uint16_t>(power);
        power <<= 1;
        // After 0x4000 the shift gives 0x8000, which the xor turns into 0x0003, a + 1.
        if (power & 0x8000u) power ^= kSubfieldPolynomial;
    }
    // exp[32767] = exp[0] = 1 must not overwrite log[1] = 0, so stop short.
    for (uint32_t i = 0; i < kSubfieldOrder; ++i) LogTable[ExpTable[i]] = static_cast<uint16_t>(i);
    LogTable[0] = kLogOfZero;
}

}  // namespace

int BuildFieldTables() {
    if (FieldTablesPresent()) return 0;
    uint16_t* log_table = AllocateTableWords(kTableWords);
    if (log_table == nullptr) return 1;
    uint16_t* exp_table = AllocateTableWords(kTableWords);
    if (exp_table == nullptr) {
        ReleaseTableWords(log_table);
        return 1;
    }
    // Set only once both allocations succeed, and before FillTables, which writes through them.
    LogTable = log_table;
    ExpTable = exp_table;
    FillTables();
    return 0;
}

void FreeFieldTables() {
    ReleaseTableWords(ExpTable);
    // Nulling makes a repeated call harmless and lets BuildFieldTables build again.
    ExpTable = nullptr;
    ReleaseTableWords(LogTable);
    LogTable = nullptr;
}

bool FieldTablesPresent() { return ExpTable != nullptr && LogTable != nullptr; }

}  // namespace vorncrypt
