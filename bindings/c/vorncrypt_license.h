/*
 * License keys for C and C++ hosts, on the library's exports: a license's
 * fields signed into a key, and the check of a key of either kind
 * (docs/licenses.md, version 1). Compile vorncrypt_license.c into the
 * host; it takes SHA-256 from CNG (bcrypt) on Windows and from libcrypto
 * on Linux. Call VornCrypt_Init first, as for every public-key function.
 *
 * Names are the bytes the host passes, NUL-terminated, as for CalcUserCRC;
 * the whole name counts, not only its first 79 cooked bytes.
 *
 * It also signs and checks revocation lists: the list of revoked serials
 * with the vendor's signature on its last line, so that a program that
 * fetched it from anywhere knows that no serial was dropped.
 *
 * And activation tokens: the key server's signature that a license holds
 * a seat on one machine until a lease ends, which the program checks
 * offline; with the machine's id, which the platform's own id gives (on
 * Windows from the registry, through advapi32). The helper does no
 * networking: the host program sends its activation to the key server,
 * or its request text to the vendor, its own way.
 *
 * A host that has SHA-256 of its own (the vorncrypt tool and the key
 * server do) defines VORNCRYPT_LICENSE_HOST_SHA256 and supplies
 * VornCryptLicense_HostSha256 instead.
 */
#ifndef VORNCRYPT_LICENSE_H
#define VORNCRYPT_LICENSE_H

#include <stddef.h>
#include <stdint.h>

#include "vorncrypt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The fields of a license. expiry is the last valid day, counted from
 * 1970-01-01 (see VornCryptLicense_Day); 0 means it never expires. Bit i
 * of features is feature i. */
typedef struct VornCryptLicense {
    uint16_t product;
    uint8_t edition;
    uint16_t features;
    uint16_t expiry;
    uint16_t seats;
    uint32_t serial;
} VornCryptLicense;

/* What a key is for a name. The checker reports; the program decides
 * what to do with an expired license. */
typedef enum VornCryptKeyStatus {
    VORNCRYPT_KEY_INVALID = 0,     /* no key of this key pair for this name */
    VORNCRYPT_KEY_PLAIN_VALID = 1, /* a plain key, valid for the name */
    VORNCRYPT_LICENSE_VALID = 2,
    VORNCRYPT_LICENSE_EXPIRED = 3,        /* today is after its expiry */
    VORNCRYPT_LICENSE_REVOKED = 4,        /* its serial is in the revoked list */
    VORNCRYPT_LICENSE_UNKNOWN_VERSION = 5 /* genuine for the name, but of a newer format */
} VornCryptKeyStatus;

/* The day number of a date of the proleptic Gregorian calendar. */
int32_t VornCryptLicense_Day(int32_t year, int32_t month, int32_t day);
/* Today's day number by the host's clock, in its local time zone. */
int32_t VornCryptLicense_Today(void);

/* The value a license signs for name: 1, or 0 when SHA-256 failed. */
int VornCryptLicense_Value(const VornCryptLicense* license, const char* name, BigNumber* value);

/* The key text for name: 132 hex digits and a terminator into key_text,
 * signed with the caller's one-time number, which must be fresh. 1, or 0
 * when SHA-256 failed, a key or one-time number was refused, or r came
 * out zero (sign again with another one-time number). */
int VornCryptLicense_Issue(const BigNumber* private_key, const BigNumber* one_time,
                           const char* name, const VornCryptLicense* license, char key_text[133]);

/* The value key_text signs under public_key, as VornCrypt_DecodePublic
 * recovers it: 1, or 0 when the text holds no pair that could verify for
 * any value (no pair text, r outside 1 .. n-1 or s outside 0 .. n-1). The
 * text is cooked first, as VornCryptLicense_Check does. */
int VornCryptLicense_Recover(const BigNumber* public_key, const char* key_text, BigNumber* value);

/* What a recovered value is for name. */
typedef enum VornCryptValueKind {
    VORNCRYPT_VALUE_NONE = 0,           /* no key's value for this name */
    VORNCRYPT_VALUE_PLAIN = 1,          /* below 2^32: a plain key's, valid when it is
                                           CalcUserCRC(name) */
    VORNCRYPT_VALUE_LICENSE = 2,        /* a genuine license of this version */
    VORNCRYPT_VALUE_UNKNOWN_VERSION = 3 /* a genuine license of another version */
} VornCryptValueKind;

/* Reads value for name. For a license of this version *license holds its
 * fields; for a genuine license of any version *version holds its
 * version. Either pointer may be null. A failure of SHA-256 reads as
 * VORNCRYPT_VALUE_NONE: no license is taken unchecked. */
VornCryptValueKind VornCryptLicense_Read(const BigNumber* value, const char* name,
                                         VornCryptLicense* license, int* version);

/* Checks key_text, as a customer typed it (separators, spaces and either
 * case are accepted), for name under public_key on day today, with
 * revoked_count revoked serials (revoked may be null when there are
 * none). For a genuine license of this version, *license holds its fields
 * and *days_left its expiry - today (0 on the last day; INT32_MAX for
 * none); either pointer may be null. */
VornCryptKeyStatus VornCryptLicense_Check(const BigNumber* public_key, const char* name,
                                          const char* key_text, int32_t today,
                                          const uint32_t* revoked, size_t revoked_count,
                                          VornCryptLicense* license, int32_t* days_left);

/* What the signature of a revocation list says of it. */
typedef struct VornCryptRevocationList {
    uint32_t revision; /* one more with every change the vendor makes */
    uint32_t count;    /* the serials it lists */
    uint32_t minute;   /* when the revision was made: minutes since 1970-01-01 00:00 UTC */
} VornCryptRevocationList;

typedef enum VornCryptListStatus {
    VORNCRYPT_LIST_VALID = 0,    /* signed by this key pair; every line a serial or a comment */
    VORNCRYPT_LIST_UNSIGNED = 1, /* no signature line at its end */
    VORNCRYPT_LIST_INVALID = 2   /* a signature that fails, or a list that is not the one signed */
} VornCryptListStatus;

/* The signature line, "# signature ", 132 hex digits and a line end. */
#define VORNCRYPT_LIST_SIGNATURE_SIZE 146 /* with its terminator */

/* The value a list signs: 1, or 0 when SHA-256 failed. body is every byte
 * of the list before its signature line. */
int VornCryptRevocation_Value(const VornCryptRevocationList* list, const char* body,
                              size_t body_size, BigNumber* value);

/* The signature line that ends the list whose lines before it are body,
 * signed with the caller's fresh one-time number; 1, or 0 as for
 * VornCryptLicense_Issue. list->count must be the serials body holds. */
int VornCryptRevocation_Sign(const BigNumber* private_key, const BigNumber* one_time,
                             const char* body, size_t body_size,
                             const VornCryptRevocationList* list,
                             char line[VORNCRYPT_LIST_SIGNATURE_SIZE]);

/* Reads the size bytes of body, a list's lines before any signature line,
 * as every reader of revocation lists does: each line a decimal serial of
 * at most 10 digits and at most 4294967295, blank, or a comment from '#',
 * and perhaps spaces and a CR before its LF. *count says how many serials
 * it holds and serials gets the first capacity of them (serials may be
 * null when capacity is 0). 0, or the number (from 1) of the first line
 * that is none of these, when the whole list must be refused. */
size_t VornCryptRevocation_Serials(const char* body, size_t size, uint32_t* serials,
                                   size_t capacity, uint32_t* count);

/* Checks the size bytes of text, a whole list. For a valid one, *list holds
 * what its signature says, and serials its first capacity serials in the
 * list's order (serials may be null when capacity is 0; list->count says
 * how many there are). */
VornCryptListStatus VornCryptRevocation_Check(const BigNumber* public_key, const char* text,
                                              size_t size, VornCryptRevocationList* list,
                                              uint32_t* serials, size_t capacity);

/* A machine's id: 32 bytes, written as 64 hex digits. */
#define VORNCRYPT_MACHINE_ID_SIZE 32

/* This machine's id for product: SHA-256 over a domain text, the product
 * and the platform's own id (Linux: /etc/machine-id, else
 * /var/lib/dbus/machine-id; Windows: the MachineGuid of
 * HKLM\SOFTWARE\Microsoft\Cryptography), so that each product sees an
 * id of its own and the platform's never leaves the machine. 1, or 0 when
 * the platform has no id to read (a container without one) or SHA-256
 * failed. */
int VornCryptMachine_Id(uint16_t product, unsigned char id[VORNCRYPT_MACHINE_ID_SIZE]);

/* The id of the size bytes of platform_id for product, as
 * VornCryptMachine_Id makes it of the platform's: for a program that names
 * its machines its own way (a container's id, a user account). 1, or 0
 * when SHA-256 failed. */
int VornCryptMachine_IdOf(uint16_t product, const char* platform_id, size_t size,
                          unsigned char id[VORNCRYPT_MACHINE_ID_SIZE]);

/* The id as 64 lower-case hex digits and a terminator. */
void VornCryptMachine_Hex(const unsigned char id[VORNCRYPT_MACHINE_ID_SIZE], char hex[65]);
/* Reads 64 hex digits, of either case and nothing else: 1, or 0. */
int VornCryptMachine_Parse(const char* hex, unsigned char id[VORNCRYPT_MACHINE_ID_SIZE]);

/* What an activation token says: the license's serial, the seat it holds
 * (1 .. the license's seats) and the end of its lease, in minutes since
 * 1970-01-01 00:00 UTC: the first minute in which it no longer holds. */
typedef struct VornCryptActivation {
    uint32_t serial;
    uint16_t seat;
    uint32_t lease_end;
} VornCryptActivation;

typedef enum VornCryptTokenStatus {
    VORNCRYPT_TOKEN_INVALID = 0,    /* no token of this key pair for this name, key and machine */
    VORNCRYPT_TOKEN_VALID = 1,      /* the lease holds */
    VORNCRYPT_TOKEN_LEASE_ENDED = 2 /* genuine, but now is at or past its lease's end */
} VornCryptTokenStatus;

/* The minute of a UTC time, counted from 1970-01-01 00:00. */
int64_t VornCryptActivation_Minute(int32_t year, int32_t month, int32_t day, int32_t hour,
                                   int32_t minute);
/* The minute now by the host's clock. */
int64_t VornCryptActivation_Now(void);

/* The value a token signs for name, the license key key_text (as typed:
 * it is cooked first) and the machine: 1, or 0 when the key holds no pair
 * that could verify, or SHA-256 failed. */
int VornCryptActivation_Value(const VornCryptActivation* activation, const char* name,
                              const char* key_text,
                              const unsigned char machine[VORNCRYPT_MACHINE_ID_SIZE],
                              BigNumber* value);

/* The token's text, 132 hex digits and a terminator, signed with the
 * caller's fresh one-time number: 1, or 0 as for VornCryptLicense_Issue
 * and VornCryptActivation_Value. The key server signs with it. */
int VornCryptActivation_Sign(const BigNumber* private_key, const BigNumber* one_time,
                             const char* name, const char* key_text,
                             const unsigned char machine[VORNCRYPT_MACHINE_ID_SIZE],
                             const VornCryptActivation* activation, char token[133]);

/* Checks token_text (separators, spaces and either case are accepted, as
 * for keys) for name, the license key key_text and the machine under
 * public_key at the minute now. For a genuine token, *activation holds
 * what it says (it may be null). The token binds the license key but does
 * not check it: a program checks the license with VornCryptLicense_Check
 * too, for its fields, expiry and revocation. */
VornCryptTokenStatus VornCryptActivation_Check(const BigNumber* public_key, const char* name,
                                               const char* key_text,
                                               const unsigned char machine[VORNCRYPT_MACHINE_ID_SIZE],
                                               const char* token_text, int64_t now,
                                               VornCryptActivation* activation);

#if defined(VORNCRYPT_LICENSE_HOST_SHA256)
/* SHA-256 of size bytes into digest: 1, or 0 when it failed. */
int VornCryptLicense_HostSha256(const unsigned char* data, size_t size, unsigned char digest[32]);
#endif

#ifdef __cplusplus
}
#endif

#endif
