/* The curve's order and base point from the library's generated parameters,
 * for the C test program, which cannot include them. */
#ifndef VORNCRYPT_TESTS_CT_CURVE_CONSTANTS_H
#define VORNCRYPT_TESTS_CT_CURVE_CONSTANTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* n in 16-bit words, least significant first. */
void CurveOrderWords(uint16_t words[16]);
/* The x of G as packing reads it, in 16-bit words: bits 15 j .. 15 j + 14
 * hold the coefficient of t^j of the tower form. */
void CurveBaseXWords(uint16_t words[16]);

#ifdef __cplusplus
}
#endif

#endif
