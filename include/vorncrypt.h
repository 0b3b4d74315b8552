/*
 * VornCrypt: running checksums, text cooking and public-key operations on
 * an elliptic curve over GF(2^255).
 *
 * Every exported function uses the cdecl convention. Numbers cross the
 * boundary as BigNumber records owned by the caller; the library never
 * allocates on a caller's behalf and never keeps a caller's pointer.
 */
#ifndef VORNCRYPT_H
#define VORNCRYPT_H

#include <stdint.h>

#if defined(_WIN32)
#define VORNCRYPT_CALL __cdecl
#else
#define VORNCRYPT_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * An unsigned integer in 16-bit words: word[0] counts the significant
 * words (0 to 18), word[1] .. word[count] hold the value, least
 * significant first. Zero has count 0. Callers keep numbers below 2^256
 * (count at most 16) and without zero top words.
 */
typedef struct BigNumber {
    uint16_t word[19];
} BigNumber;

/* Two numbers back to back; in a signature, first is r and second is s. */
typedef struct NumberPair {
    BigNumber first;
    BigNumber second;
} NumberPair;

#if defined(__cplusplus)
static_assert(sizeof(BigNumber) == 38, "BigNumber is 19 words");
static_assert(sizeof(NumberPair) == 76, "NumberPair is 38 words");
#else
_Static_assert(sizeof(BigNumber) == 38, "BigNumber is 19 words");
_Static_assert(sizeof(NumberPair) == 76, "NumberPair is 38 words");
#endif

/* Running checksum. The caller owns *crc, picks its start value and
 * decides when it is complete; a null crc makes every call do nothing. */
void VORNCRYPT_CALL DoCRC8(uint32_t value, uint32_t *crc);
void VORNCRYPT_CALL DoCRC16(uint32_t value, uint32_t *crc);
void VORNCRYPT_CALL DoCRC32(uint32_t value, uint32_t *crc);
void VORNCRYPT_CALL DoCRCString(const char *text, uint32_t *crc);
void VORNCRYPT_CALL DoCRCData(const void *data, uint32_t *crc, int32_t length);
void VORNCRYPT_CALL VornCrypt_DoCRC8(uint32_t value, uint32_t *crc);
void VORNCRYPT_CALL VornCrypt_DoCRC16(uint32_t value, uint32_t *crc);
void VORNCRYPT_CALL VornCrypt_DoCRC32(uint32_t value, uint32_t *crc);
void VORNCRYPT_CALL VornCrypt_DoCRCString(const char *text, uint32_t *crc);
void VORNCRYPT_CALL VornCrypt_DoCRCData(const void *data, uint32_t *crc, int32_t length);

/* Text cooking. At most size - 1 characters and a terminator are written;
 * a size below 1 writes nothing. */
void VORNCRYPT_CALL CookText(char *destination, const char *source, int32_t size);
void VORNCRYPT_CALL CookKey(char *destination, const char *source, int32_t size);
uint32_t VORNCRYPT_CALL CalcUserCRC(const char *text);
void VORNCRYPT_CALL VornCrypt_CookText(char *destination, const char *source, int32_t size);
uint32_t VORNCRYPT_CALL VornCrypt_CalcUserCRC(const char *text);

/* Library lifetime. VornCrypt_Init builds the field tables that the
 * public-key functions need: 0 on success (also when they exist already),
 * 1 when memory ran out. VornCrypt_Quit frees them; unloading the library
 * frees them too. Neither may overlap any other call. */
int32_t VORNCRYPT_CALL VornCrypt_Init(void);
void VORNCRYPT_CALL VornCrypt_Quit(void);

/* Pair bracket: PairBegin leaves the pair as it is. */
void VORNCRYPT_CALL VornCrypt_PairBegin(NumberPair *pair);

#ifdef __cplusplus
}
#endif

#endif
