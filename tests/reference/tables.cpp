/*
 * Fills the lookup tables that turn products in GF(2^15) into sums of logarithms; ExpTable comes
 * first, as the other two are derived from it.
 */
#include "reference/field.h"

namespace vorncrypt::reference {

uint16_t ExpTable[kTableWords];
uint16_t LogTable[kTableWords];
uint16_t ExpOfSumTable[kExpOfSumWords];

void BuildFieldTables() {
    uint32_t power = 1;
    for (uint32_t i = 0; i < kTableWords; ++i) {
        ExpTable[i] = static_cast<uint16_t>(power);
        power <<= 1;
        if (power & 0x8000u) power ^= kSubfieldPolynomial;
    }
    // exp[32767] = exp[0] = 1 must not overwrite log[1] = 0, so stop short.
    for (uint32_t i = 0; i < kSubfieldOrder; ++i) LogTable[ExpTable[i]] = static_cast<uint16_t>(i);
    LogTable[0] = kLogOfZero;
    for (uint32_t i = 0; i < kExpOfSumWords; ++i) {
        // Sums from kLogOfZero up stand for a product with a zero factor; smaller ones wrap modulo
        // kSubfieldOrder.
        ExpOfSumTable[i] = i < kLogOfZero ? ExpTable[i % kSubfieldOrder] : 0;
    }
}

}  // namespace vorncrypt::reference
