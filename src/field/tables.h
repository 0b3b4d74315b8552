// GF(2^15) by log and antilog tables: elements are 15-bit words, bit j the
// coefficient of a^j, modulo a^15 + a + 1; a generates the multiplicative
// group of order 32767. The tables are the library's only shared state:
// built by BuildFieldTables, then only read, until FreeFieldTables.
#ifndef VORNCRYPT_FIELD_TABLES_H
#define VORNCRYPT_FIELD_TABLES_H

#include <cstdint>

namespace vorncrypt {

constexpr uint32_t kSubfieldOrder = 0x7FFF;  // size of the multiplicative group
constexpr uint16_t kSubfieldPolynomial = 0x8003;
// log[0]: never a true logarithm, so it marks zero throughout.
constexpr uint16_t kLogOfZero = 0x7FFF;
constexpr uint32_t kTableWords = 32768;

extern uint16_t* ExpTable;
extern uint16_t* LogTable;

// 0 on success (also when both tables exist already), 1 when memory ran out.
int BuildFieldTables();
void FreeFieldTables();
bool FieldTablesPresent();

// Exponent sums stay below 2 * 0x7FFF, so one conditional subtraction
// brings them back into the group.
inline uint32_t ReduceExponent(uint32_t e) { return e >= kSubfieldOrder ? e - kSubfieldOrder : e; }

// Product of two non-zero elements given by their logs.
inline uint16_t ExpOfLogSum(uint32_t log_x, uint32_t log_y) {
    return ExpTable[ReduceExponent(log_x + log_y)];
}

}  // namespace vorncrypt

#endif
