/*
 * VornCrypt: running checksums, text cooking and public-key operations on
 * an elliptic curve over GF(2^255).
 *
 * Every exported function uses the cdecl convention. Numbers cross the
 * boundary as BigNumber records owned by the caller; the library never
 * allocates on a caller's behalf and never keeps a caller's pointer.
 *
 * Any pointer may be null, and none is then dereferenced: a null text reads
 * as the empty text, a null input record is an invalid input (see below),
 * and a null output record or destination is left alone while any other
 * output is still written. DoCRCData with null data feeds nothing.
 */
#ifndef VORNCRYPT_H
#define VORNCRYPT_H

#include <stdint.h>

/* The release this header belongs to; the library's file version says the
 * same. */
#define VORNCRYPT_VERSION_MAJOR 1
#define VORNCRYPT_VERSION_MINOR 3
#define VORNCRYPT_VERSION_PATCH 0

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
 * significant first. Zero has count 0. A value must lie below 2^256; the
 * count may take in zero top words, up to all 18, so a number of 16 words
 * and one of 18 whose top two are zero are the same number. The library
 * writes its numbers without zero top words and zeroes the words above
 * the count.
 */
typedef struct BigNumber {
    uint16_t word[19];
} BigNumber;

/* Two numbers back to back; in a signature, first is r and second is s. */
typedef struct NumberPair {
    BigNumber first;
    BigNumber second;
} NumberPair;

/* The records' sizes are part of the interface. C11 and C++11 check them
 * by name; older languages through an array whose size would be negative. */
#if defined(__cplusplus) && __cplusplus >= 201103L
static_assert(sizeof(BigNumber) == 38, "BigNumber is 19 words");
static_assert(sizeof(NumberPair) == 76, "NumberPair is 38 words");
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(sizeof(BigNumber) == 38, "BigNumber is 19 words");
_Static_assert(sizeof(NumberPair) == 76, "NumberPair is 38 words");
#else
typedef char VornCrypt_BigNumber_is_19_words[sizeof(BigNumber) == 38 ? 1 : -1];
typedef char VornCrypt_NumberPair_is_38_words[sizeof(NumberPair) == 76 ? 1 : -1];
#endif

/* Running checksum. The caller owns *crc, picks its start value and
 * decides when it is complete; a null crc makes every call do nothing. */
void VORNCRYPT_CALL DoCRC8(uint32_t value, uint32_t* crc);
void VORNCRYPT_CALL DoCRC16(uint32_t value, uint32_t* crc);
void VORNCRYPT_CALL DoCRC32(uint32_t value, uint32_t* crc);
void VORNCRYPT_CALL DoCRCString(const char* text, uint32_t* crc);
void VORNCRYPT_CALL DoCRCData(const void* data, uint32_t* crc, int32_t length);
void VORNCRYPT_CALL VornCrypt_DoCRC8(uint32_t value, uint32_t* crc);
void VORNCRYPT_CALL VornCrypt_DoCRC16(uint32_t value, uint32_t* crc);
void VORNCRYPT_CALL VornCrypt_DoCRC32(uint32_t value, uint32_t* crc);
void VORNCRYPT_CALL VornCrypt_DoCRCString(const char* text, uint32_t* crc);
void VORNCRYPT_CALL VornCrypt_DoCRCData(const void* data, uint32_t* crc, int32_t length);

/* Text cooking: texts are bytes, and only A-Z are lowered. At most
 * size - 1 characters and a terminator are written; a size below 1 writes
 * nothing. CalcUserCRC cooks into 80 bytes, so only the first 79 cooked
 * bytes count. */
void VORNCRYPT_CALL CookText(char* destination, const char* source, int32_t size);
void VORNCRYPT_CALL CookKey(char* destination, const char* source, int32_t size);
uint32_t VORNCRYPT_CALL CalcUserCRC(const char* text);
void VORNCRYPT_CALL VornCrypt_CookText(char* destination, const char* source, int32_t size);
uint32_t VORNCRYPT_CALL VornCrypt_CalcUserCRC(const char* text);

/* Library lifetime. VornCrypt_Init builds the tables that the public-key
 * functions need and picks the arithmetic for the processor: 0 on success
 * (also when they exist already), 1 when memory ran out, with nothing
 * kept. VornCrypt_Quit frees them; unloading the library frees them too.
 * Neither may overlap any other call. */
int32_t VORNCRYPT_CALL VornCrypt_Init(void);
void VORNCRYPT_CALL VornCrypt_Quit(void);

/*
 * Public-key operations on the curve y^2 + xy = x^3 + b over GF(2^255).
 * They need VornCrypt_Init first. Private keys and one-time numbers are
 * chosen by the caller in 1 .. n - 1 (n, the base point's order, is a
 * 241-bit prime) and count modulo n; a one-time number must be fresh for
 * every use. Their time does not depend on them. Public keys and messages
 * are packed points; a usable one is a point of the subgroup of order n
 * other than O. Inputs are read into copies, so an output may be the same
 * record as an input. A number whose count word is above 18, or whose
 * value is 2^256 or more, is invalid; with an invalid input, or before
 * VornCrypt_Init, every output is written as zero and VornCrypt_Verify
 * gives 0. A null input record is such an invalid input.
 */

/* public_key := packed d G; 0 (O) for d = 0 mod n. */
void VORNCRYPT_CALL VornCrypt_MakePublicKey(BigNumber* public_key, const BigNumber* private_key);
/* message := packed e G; the third argument holds e on entry and the
 * shared value x(e Q) on return. An unusable public key (no point, O,
 * (0, sqrt b), or outside the subgroup of order n) makes both outputs
 * zero. */
void VORNCRYPT_CALL VornCrypt_EncodeSecret(const BigNumber* public_key, BigNumber* message,
                                           BigNumber* one_time_in_shared_out);
/* shared := x(d M); zero for a message that is O or not in the subgroup
 * of order n. */
void VORNCRYPT_CALL VornCrypt_DecodeSecret(const BigNumber* private_key, const BigNumber* message,
                                           BigNumber* shared);

/* Signs value m (recoverable when m < n) with one-time number k:
 * r = (x(k G) + m) mod n, s = (k - d r) mod n. A k or d that is 0 mod n
 * gives the all-zero pair, as an invalid input does. When r comes out
 * zero, only the first member is written (zero) and the caller signs again
 * with another k. VornCrypt_EncodePublic is the same function. */
void VORNCRYPT_CALL VornCrypt_Sign(const BigNumber* private_key, const BigNumber* one_time,
                                   const BigNumber* value, NumberPair* pair);
void VORNCRYPT_CALL VornCrypt_EncodePublic(const BigNumber* private_key, const BigNumber* one_time,
                                           const BigNumber* value, NumberPair* pair);
/* 1 when pair is a signature of value under public_key (1 <= r < n,
 * 0 <= s < n, a usable key), else 0. */
int32_t VORNCRYPT_CALL VornCrypt_Verify(const BigNumber* public_key, const BigNumber* value,
                                        const NumberPair* pair);
/* value := the value the pair signs, (r - x(s G + r Q)) mod n; zero for an
 * unusable public key. Any pair decodes to some value: only Verify says
 * that the key's owner signed it. */
void VORNCRYPT_CALL VornCrypt_DecodePublic(const BigNumber* public_key, BigNumber* value,
                                           const NumberPair* pair);

/* Pair bracket: PairBegin leaves the pair as it is; PairEnd and Clear set
 * all 38 words to zero. Neither needs VornCrypt_Init. */
void VORNCRYPT_CALL VornCrypt_PairBegin(NumberPair* pair);
void VORNCRYPT_CALL VornCrypt_PairEnd(NumberPair* pair);
void VORNCRYPT_CALL VornCrypt_Clear(NumberPair* pair);

/* Reads pair text: a two-digit hex word count (at most 16), then four hex
 * digits a word, least significant word first, for s; the same again for
 * r. Anything after is ignored. 1 when both numbers were read, with zero
 * top words dropped; 0 otherwise. The pair is cleared first; a null pair
 * gives 0 and a null text is the empty text. Needs no VornCrypt_Init. */
int32_t VORNCRYPT_CALL AssembleKeys(NumberPair* pair, const char* text);

#ifdef __cplusplus
}
#endif

#endif
