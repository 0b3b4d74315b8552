// The multipliers of the folding engine, derived from kCrcGenerator when
// the library is compiled. A plain record, so that the folding unit, built
// for other instructions, reads data from here and shares no code.
//
// Each is a polynomial of degree at most 32 in the form PCLMULQDQ takes:
// reflected over 33 bits, bit i the coefficient of x^(32 - i). Its product
// with a reflected half lane fills the low 96 bits of a 128-bit lane, and
// read as a lane it is the product times x^32. So a lane's first half,
// 64 bits further from the lane's end, moves d bits on with x^(d + 32),
// and its last half with x^(d - 32).
#ifndef VORNCRYPT_CRC_FOLD_CONSTANTS_H
#define VORNCRYPT_CRC_FOLD_CONSTANTS_H

#include <cstdint>

namespace vorncrypt {

// P is the generator with x^32; "x^e" stands for x^e mod P.
struct CrcFoldConstants {
    uint64_t x544;              // moves the first 8 bytes of a lane 512 bits on
    uint64_t x480;              // moves the last 8 bytes of a lane 512 bits on
    uint64_t x160;              // the same, 128 bits on
    uint64_t x96;               // ... and reduces a lane to 96 bits
    uint64_t x64;               // reduces 96 bits to 64
    uint64_t barrett_quotient;  // x^64 / P, rounded down
    uint64_t generator;         // P itself
};

extern const CrcFoldConstants kCrcFoldConstants;

}  // namespace vorncrypt

#endif
