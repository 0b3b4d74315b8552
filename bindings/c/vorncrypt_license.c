/* License keys on the library's exports; see vorncrypt_license.h and
 * docs/licenses.md, whose steps the functions below follow. */
/* localtime_r is POSIX: a host compiling with -std=c99 or -std=c11 gets
 * its declaration only when it asks for it. */
#if !defined(_WIN32) && !defined(_POSIX_C_SOURCE)
#define _POSIX_C_SOURCE 200809L
#endif
#include "vorncrypt_license.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#if defined(_WIN32)
#include <windows.h>
#endif
#if defined(VORNCRYPT_LICENSE_HOST_SHA256)
#elif defined(_WIN32)
/* windows.h first: bcrypt.h needs its types. */
#include <bcrypt.h>
#else
#include <openssl/evp.h>
#endif

enum {
    kValueBytes = 30, /* 240 bits: every such value lies below n */
    kHeadBytes = 14,  /* the version or kind, and the fields */
    kDigestBytes = kValueBytes - kHeadBytes,
    kVersion = 1,
    kListKind = 0x80,  /* byte 0 of a revocation list's value; no license version */
    kTokenKind = 0x81, /* byte 0 of an activation token's value */
    kKeyDigits = 132,
    kNumberBytes = 32, /* r or s of a pair in the token's digest */
    kPlatformIdBytes = 256 /* the most of a platform's id that is read */
};

/* The domain text and its terminator begin every digest's message, so no
 * digest of one kind is ever that of another. */
static const char kDomain[] = "VornCrypt license";
static const char kListDomain[] = "VornCrypt revocation list";
static const char kTokenDomain[] = "VornCrypt activation token";
static const char kMachineDomain[] = "VornCrypt machine id";
static const char kSignatureLabel[] = "# signature ";

/* n, the base point's order, in the library's words. */
static const BigNumber kOrder = {{16, 0x3111, 0x5c25, 0x86d6, 0x4a2f, 0x8d25, 0xce9b, 0x6b68,
                                  0x00fd, 0x1004, 0x0040, 0x0401, 0x4010, 0x0100, 0x1004, 0x0040,
                                  0x0001}};

#if defined(VORNCRYPT_LICENSE_HOST_SHA256)
static int Sha256(const unsigned char* data, size_t size, unsigned char digest[32]) {
    return VornCryptLicense_HostSha256(data, size, digest);
}
#elif defined(_WIN32)
static int Sha256(const unsigned char* data, size_t size, unsigned char digest[32]) {
    BCRYPT_ALG_HANDLE provider;
    int done;
    if (size > ULONG_MAX ||
        !BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&provider, BCRYPT_SHA256_ALGORITHM, NULL, 0))) {
        return 0;
    }
    done = BCRYPT_SUCCESS(BCryptHash(provider, NULL, 0, (PUCHAR)data, (ULONG)size, digest, 32));
    BCryptCloseAlgorithmProvider(provider, 0);
    return done;
}
#else
static int Sha256(const unsigned char* data, size_t size, unsigned char digest[32]) {
    unsigned int length = 0;
    return EVP_Digest(data, size, digest, &length, EVP_sha256(), NULL) == 1 && length == 32;
}
#endif

/* Most significant byte first: 0x1234 in 2 bytes gives 12, 34. GetBigEndian reads the same order
   back. */
static void PutBigEndian(unsigned char* bytes, uint32_t value, int size) {
    int i;
    for (i = 0; i < size; ++i) bytes[i] = (unsigned char)(value >> (8 * (size - 1 - i)));
}

static uint32_t GetBigEndian(const unsigned char* bytes, int size) {
    uint32_t value = 0;
    int i;
    for (i = 0; i < size; ++i) value = value << 8 | bytes[i];
    return value;
}

/* SHA-256 of a domain text with its terminator, the head, the middle and
 * the tail, whose first kDigestBytes bytes are the digest. A license's
 * and a token's tail is the whole cooked name, cooked here (tail_size is
 * then ignored); a list's is its body as it is. Only a token has a
 * middle: the license key's pair and the machine's id. */
static int Digest(const char* domain, size_t domain_size, const unsigned char* head,
                  const unsigned char* middle, size_t middle_size, const char* tail,
                  size_t tail_size, int cook, unsigned char* digest) {
    const size_t prefix = domain_size + kHeadBytes + middle_size;
    unsigned char full[32];
    unsigned char* message;
    int done;
    if (cook) tail_size = tail == NULL ? 0 : strlen(tail);
    if (tail_size >= INT32_MAX) return 0;
    message = (unsigned char*)malloc(prefix + tail_size + 1);
    if (message == NULL) return 0;
    memcpy(message, domain, domain_size);
    memcpy(message + domain_size, head, kHeadBytes);
    if (middle_size > 0) memcpy(message + domain_size + kHeadBytes, middle, middle_size);
    if (cook) {
        CookText((char*)message + prefix, tail, (int32_t)(tail_size + 1));
        tail_size = strlen((const char*)message + prefix);
    } else if (tail_size > 0) {
        memcpy(message + prefix, tail, tail_size);
    }
    done = Sha256(message, prefix + tail_size, full);
    free(message);
    if (done) memcpy(digest, full, kDigestBytes);
    return done;
}

static int LicenseDigest(const unsigned char* head, const char* name, unsigned char* digest) {
    return Digest(kDomain, sizeof kDomain, head, NULL, 0, name, 0, 1, digest);
}

/* Lays out the version at byte 0, product at 1, edition at 3, features at 4, expiry at 6, seats at
   8 and serial at 10, 14 bytes in all. ReadHead must use the same places, and moving one would
   change the value signed for a license. */
static void WriteHead(const VornCryptLicense* license, unsigned char* head) {
    head[0] = kVersion;
    PutBigEndian(head + 1, license->product, 2);
    head[3] = license->edition;
    PutBigEndian(head + 4, license->features, 2);
    PutBigEndian(head + 6, license->expiry, 2);
    PutBigEndian(head + 8, license->seats, 2);
    PutBigEndian(head + 10, license->serial, 4);
}

/* Leaves out the version byte, which the caller has to check first, as this layout holds for
   kVersion alone. */
static void ReadHead(const unsigned char* head, VornCryptLicense* license) {
    license->product = (uint16_t)GetBigEndian(head + 1, 2);
    license->edition = head[3];
    license->features = (uint16_t)GetBigEndian(head + 4, 2);
    license->expiry = (uint16_t)GetBigEndian(head + 6, 2);
    license->seats = (uint16_t)GetBigEndian(head + 8, 2);
    license->serial = GetBigEndian(head + 10, 4);
}

/* Words of 16 bits, least significant first, against bytes most
 * significant first. */
static void FromBytes(const unsigned char* bytes, BigNumber* number) {
    int w, count = kValueBytes / 2;
    memset(number, 0, sizeof *number);
    for (w = 0; w < kValueBytes / 2; ++w) {
        /* Word 1 takes bytes 28 and 29, word 15 takes bytes 0 and 1. */
        number->word[1 + w] =
            (uint16_t)(bytes[kValueBytes - 2 - 2 * w] << 8 | bytes[kValueBytes - 1 - 2 * w]);
    }
    while (count > 0 && number->word[count] == 0) --count;
    /* The count leaves out zero words at the top, which Compare and the checker's size test depend
       on. */
    number->word[0] = (uint16_t)count;
}

/* 0 for a value of more than 240 bits. */
static int ToBytes(const BigNumber* number, unsigned char* bytes) {
    int w;
    if (number->word[0] > kValueBytes / 2) return 0;
    /* A shorter value keeps zero bytes in front, so its version byte reads as 0 and the checker
       refuses it. */
    memset(bytes, 0, kValueBytes);
    for (w = 0; w < number->word[0]; ++w) {
        bytes[kValueBytes - 2 - 2 * w] = (unsigned char)(number->word[1 + w] >> 8);
        bytes[kValueBytes - 1 - 2 * w] = (unsigned char)number->word[1 + w];
    }
    return 1;
}

/* -1, 0 or 1 for normalised numbers. */
static int Compare(const BigNumber* a, const BigNumber* b) {
    int w;
    /* More words means a larger number, but only while neither has a zero top word. */
    if (a->word[0] != b->word[0]) return a->word[0] < b->word[0] ? -1 : 1;
    for (w = a->word[0]; w >= 1; --w) {
        if (a->word[w] != b->word[w]) return a->word[w] < b->word[w] ? -1 : 1;
    }
    return 0;
}

/* Both numbers with all 16 words, s first: the text AssembleKeys reads. */
static void PairText(const NumberPair* pair, char* text) {
    static const char kHex[] = "0123456789abcdef";
    const BigNumber* members[2];
    int m, w, d;
    members[0] = &pair->second;
    members[1] = &pair->first;
    for (m = 0; m < 2; ++m) {
        *text++ = '1';
        *text++ = '0';
        for (w = 1; w <= 16; ++w) {
            /* Writes four digits per word, the highest first, whatever the number's count is, so a
               key has 132 digits even for small numbers. */
            for (d = 3; d >= 0; --d) *text++ = kHex[members[m]->word[w] >> (4 * d) & 15];
        }
    }
    *text = '\0';
}

int32_t VornCryptLicense_Day(int32_t year, int32_t month, int32_t day) {
    /* Days from civil dates in eras of 400 years, March first. */
    const int32_t y = year - (month <= 2);
    /* C division rounds toward zero; taking 399 off a negative year makes it round down, so y = -1
       falls in era -1. */
    const int32_t era = (y >= 0 ? y : y - 399) / 400;
    const int32_t year_of_era = y - era * 400;
    /* With March as month 0, (153 * m + 2) / 5 gives the days before it: 0, 31, 61 and so on. The
       leap day comes last in such a year and shifts no other month. */
    const int32_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int32_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    /* An era has 146097 days, and 719468 is the day number of 1970-01-01 from March of year 0.
       That date has y = 1969, era 4, year 369 and day 306, so 584388 + 135080 - 719468 = 0. The
       date is not validated. */
    return era * 146097 + day_of_era - 719468;
}

int32_t VornCryptLicense_Today(void) {
    const time_t now = time(NULL);
    struct tm local;
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    /* tm_year counts from 1900 and tm_mon from 0. */
    return VornCryptLicense_Day(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

int VornCryptLicense_Value(const VornCryptLicense* license, const char* name, BigNumber* value) {
    unsigned char bytes[kValueBytes];
    if (license == NULL || value == NULL) return 0;
    WriteHead(license, bytes);
    if (!LicenseDigest(bytes, name, bytes + kHeadBytes)) return 0;
    FromBytes(bytes, value);
    return 1;
}

int VornCryptLicense_Issue(const BigNumber* private_key, const BigNumber* one_time,
                           const char* name, const VornCryptLicense* license, char key_text[133]) {
    BigNumber value;
    NumberPair pair;
    if (key_text == NULL || !VornCryptLicense_Value(license, name, &value)) return 0;
    VornCrypt_Sign(private_key, one_time, &value, &pair);
    /* A zero r marks a pair that is no signature, so key_text is left unwritten. */
    if (pair.first.word[0] == 0) return 0;
    PairText(&pair, key_text);
    VornCrypt_PairEnd(&pair);
    return 1;
}

/* The pair text holds (cooked first, as a customer's typing is): 1, or 0
 * when it holds no pair that could verify for any value. */
static int ReadPair(const char* text, NumberPair* pair) {
    /* Room for the two numbers of any key; digits after them are ignored. */
    char cooked[200];
    if (text == NULL) return 0;
    CookKey(cooked, text, (int32_t)sizeof cooked);
    /* What VornCrypt_Verify requires beside the value: 1 <= r < n, s < n. */
    return AssembleKeys(pair, cooked) != 0 && pair->first.word[0] != 0 &&
           Compare(&pair->first, &kOrder) < 0 && Compare(&pair->second, &kOrder) < 0;
}

/* The pair key_text holds and the value it signs: 1, or 0 when the text
 * holds no pair that could verify for any value. */
static int RecoverPair(const BigNumber* public_key, const char* key_text, NumberPair* pair,
                       BigNumber* value) {
    memset(value, 0, sizeof *value);
    if (!ReadPair(key_text, pair)) return 0;
    VornCrypt_DecodePublic(public_key, value, pair);
    return 1;
}

int VornCryptLicense_Recover(const BigNumber* public_key, const char* key_text, BigNumber* value) {
    NumberPair pair;
    return value != NULL && RecoverPair(public_key, key_text, &pair, value);
}

VornCryptValueKind VornCryptLicense_Read(const BigNumber* value, const char* name,
                                         VornCryptLicense* license, int* version) {
    unsigned char bytes[kValueBytes], digest[kDigestBytes];
    if (value == NULL) return VORNCRYPT_VALUE_NONE;
    if (value->word[0] <= 2) return VORNCRYPT_VALUE_PLAIN;
    /* The digest first: every version keeps it, so only a genuine license
     * for this name is said to be of another version. */
    if (!ToBytes(value, bytes) || bytes[0] == 0 || !LicenseDigest(bytes, name, digest) ||
        memcmp(digest, bytes + kHeadBytes, kDigestBytes) != 0) {
        return VORNCRYPT_VALUE_NONE;
    }
    if (version != NULL) *version = bytes[0];
    if (bytes[0] != kVersion) return VORNCRYPT_VALUE_UNKNOWN_VERSION;
    if (license != NULL) ReadHead(bytes, license);
    return VORNCRYPT_VALUE_LICENSE;
}

/* A null list counts as empty, whatever count says. */
static int IsRevoked(uint32_t serial, const uint32_t* revoked, size_t count) {
    size_t i;
    for (i = 0; revoked != NULL && i < count; ++i) {
        if (revoked[i] == serial) return 1;
    }
    return 0;
}

VornCryptKeyStatus VornCryptLicense_Check(const BigNumber* public_key, const char* name,
                                          const char* key_text, int32_t today,
                                          const uint32_t* revoked, size_t revoked_count,
                                          VornCryptLicense* license, int32_t* days_left) {
    NumberPair pair;
    BigNumber value;
    VornCryptLicense read;
    if (!RecoverPair(public_key, key_text, &pair, &value)) return VORNCRYPT_KEY_INVALID;
    switch (VornCryptLicense_Read(&value, name, &read, NULL)) {
        case VORNCRYPT_VALUE_PLAIN: {
            /* A plain key, checked exactly as plain keys always were. */
            BigNumber checksum;
            const uint32_t crc = CalcUserCRC(name);
            memset(&checksum, 0, sizeof checksum);
            checksum.word[1] = (uint16_t)crc;
            checksum.word[2] = (uint16_t)(crc >> 16);
            checksum.word[0] = (uint16_t)(checksum.word[2] != 0 ? 2 : checksum.word[1] != 0);
            return VornCrypt_Verify(public_key, &checksum, &pair) == 1 ? VORNCRYPT_KEY_PLAIN_VALID
                                                                       : VORNCRYPT_KEY_INVALID;
        }
        case VORNCRYPT_VALUE_UNKNOWN_VERSION:
            return VORNCRYPT_LICENSE_UNKNOWN_VERSION;
        case VORNCRYPT_VALUE_LICENSE:
            break;
        case VORNCRYPT_VALUE_NONE:
        default:
            return VORNCRYPT_KEY_INVALID;
    }
    if (license != NULL) *license = read;
    if (days_left != NULL) *days_left = read.expiry == 0 ? INT32_MAX : read.expiry - today;
    if (IsRevoked(read.serial, revoked, revoked_count)) return VORNCRYPT_LICENSE_REVOKED;
    return read.expiry != 0 && today > read.expiry ? VORNCRYPT_LICENSE_EXPIRED
                                                   : VORNCRYPT_LICENSE_VALID;
}

/* A revocation list's value: its kind, revision, count and minute, a zero
 * byte, and the digest over them and the body. */
static int ListValue(const VornCryptRevocationList* list, const char* body, size_t body_size,
                     unsigned char* bytes) {
    memset(bytes, 0, kValueBytes);
    bytes[0] = kListKind;
    PutBigEndian(bytes + 1, list->revision, 4);
    PutBigEndian(bytes + 5, list->count, 4);
    PutBigEndian(bytes + 9, list->minute, 4);
    return Digest(kListDomain, sizeof kListDomain, bytes, NULL, 0, body, body_size, 0,
                  bytes + kHeadBytes);
}

int VornCryptRevocation_Value(const VornCryptRevocationList* list, const char* body,
                              size_t body_size, BigNumber* value) {
    unsigned char bytes[kValueBytes];
    if (list == NULL || value == NULL || (body == NULL && body_size > 0) ||
        !ListValue(list, body, body_size, bytes)) {
        return 0;
    }
    FromBytes(bytes, value);
    return 1;
}

int VornCryptRevocation_Sign(const BigNumber* private_key, const BigNumber* one_time,
                             const char* body, size_t body_size,
                             const VornCryptRevocationList* list,
                             char line[VORNCRYPT_LIST_SIGNATURE_SIZE]) {
    BigNumber value;
    NumberPair pair;
    const size_t label = sizeof kSignatureLabel - 1;
    if (line == NULL || !VornCryptRevocation_Value(list, body, body_size, &value)) return 0;
    VornCrypt_Sign(private_key, one_time, &value, &pair);
    if (pair.first.word[0] == 0) return 0;
    memcpy(line, kSignatureLabel, label);
    PairText(&pair, line + label);
    line[label + kKeyDigits] = '\n';
    line[label + kKeyDigits + 1] = '\0';
    VornCrypt_PairEnd(&pair);
    return 1;
}

size_t VornCryptRevocation_Serials(const char* body, size_t size, uint32_t* serials,
                                   size_t capacity, uint32_t* count) {
    size_t at = 0, line = 1;
    *count = 0;
    for (; at < size; ++line) {
        size_t end = at, last;
        uint64_t serial = 0;
        while (end < size && body[end] != '\n') ++end;
        last = end;
        while (last > at && (body[last - 1] == ' ' || body[last - 1] == '\r')) --last;
        if (last > at && body[at] != '#') {
            size_t i;
            if (last - at > 10) return line;
            for (i = at; i < last; ++i) {
                if (body[i] < '0' || body[i] > '9') return line;
                serial = serial * 10 + (uint64_t)(body[i] - '0');
            }
            if (serial > UINT32_MAX || *count == UINT32_MAX) return line;
            if (serials != NULL && *count < capacity) serials[*count] = (uint32_t)serial;
            ++*count;
        }
        at = end + 1;
    }
    return 0;
}

VornCryptListStatus VornCryptRevocation_Check(const BigNumber* public_key, const char* text,
                                              size_t size, VornCryptRevocationList* list,
                                              uint32_t* serials, size_t capacity) {
    const size_t label = sizeof kSignatureLabel - 1, line_size = label + kKeyDigits + 1;
    char digits[kKeyDigits + 1];
    size_t body_size;
    NumberPair pair;
    BigNumber value;
    unsigned char bytes[kValueBytes], digest[kValueBytes];
    VornCryptRevocationList read;
    uint32_t count;
    if (text == NULL || size < line_size || text[size - 1] != '\n' ||
        memcmp(text + size - line_size, kSignatureLabel, label) != 0 ||
        (size > line_size && text[size - line_size - 1] != '\n')) {
        return VORNCRYPT_LIST_UNSIGNED;
    }
    body_size = size - line_size;
    memcpy(digits, text + body_size + label, kKeyDigits);
    digits[kKeyDigits] = '\0';
    if (strspn(digits, "0123456789abcdef") != kKeyDigits ||
        !RecoverPair(public_key, digits, &pair, &value) || !ToBytes(&value, bytes) ||
        bytes[0] != kListKind || bytes[13] != 0) {
        return VORNCRYPT_LIST_INVALID;
    }
    read.revision = GetBigEndian(bytes + 1, 4);
    read.count = GetBigEndian(bytes + 5, 4);
    read.minute = GetBigEndian(bytes + 9, 4);
    if (!ListValue(&read, text, body_size, digest) ||
        memcmp(digest + kHeadBytes, bytes + kHeadBytes, kDigestBytes) != 0 ||
        VornCryptRevocation_Serials(text, body_size, serials, capacity, &count) != 0 ||
        count != read.count) {
        return VORNCRYPT_LIST_INVALID;
    }
    if (list != NULL) *list = read;
    return VORNCRYPT_LIST_VALID;
}

int VornCryptMachine_IdOf(uint16_t product, const char* platform_id, size_t size,
                          unsigned char id[VORNCRYPT_MACHINE_ID_SIZE]) {
    const size_t prefix = sizeof kMachineDomain + 2;
    unsigned char* message;
    int done;
    if (id == NULL || (platform_id == NULL && size > 0) || size > INT32_MAX) return 0;
    message = (unsigned char*)malloc(prefix + size + 1);
    if (message == NULL) return 0;
    memcpy(message, kMachineDomain, sizeof kMachineDomain);
    PutBigEndian(message + sizeof kMachineDomain, product, 2);
    if (size > 0) memcpy(message + prefix, platform_id, size);
    done = Sha256(message, prefix + size, id);
    free(message);
    return done;
}

#if defined(_WIN32)
/* MachineGuid, from the registry's 64-bit view, which a 32-bit program
 * must ask for: its own view has none. */
static size_t PlatformId(char* id) {
    HKEY key;
    DWORD type = 0, size = kPlatformIdBytes;
    LONG read;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Cryptography", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
        return 0;
    }
    read = RegQueryValueExA(key, "MachineGuid", NULL, &type, (LPBYTE)id, &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || type != REG_SZ) return 0;
    /* The size counts the value's terminator, when it has one. */
    while (size > 0 && id[size - 1] == '\0') --size;
    return size;
}
#else
/* The first line of a file, without its line end and the spaces, tabs
 * and CRs before it; 0 for no file or an empty line. */
static size_t FirstLine(const char* path, char* id) {
    size_t size, end = 0;
    FILE* file = fopen(path, "rb");
    if (file == NULL) return 0;
    size = fread(id, 1, kPlatformIdBytes, file);
    fclose(file);
    while (end < size && id[end] != '\n') ++end;
    while (end > 0 && (id[end - 1] == ' ' || id[end - 1] == '\t' || id[end - 1] == '\r')) --end;
    return end;
}

static size_t PlatformId(char* id) {
    const size_t size = FirstLine("/etc/machine-id", id);
    return size > 0 ? size : FirstLine("/var/lib/dbus/machine-id", id);
}
#endif

int VornCryptMachine_Id(uint16_t product, unsigned char id[VORNCRYPT_MACHINE_ID_SIZE]) {
    char platform[kPlatformIdBytes];
    const size_t size = PlatformId(platform);
    return size > 0 && VornCryptMachine_IdOf(product, platform, size, id);
}

void VornCryptMachine_Hex(const unsigned char id[VORNCRYPT_MACHINE_ID_SIZE], char hex[65]) {
    static const char kHex[] = "0123456789abcdef";
    int i;
    for (i = 0; i < VORNCRYPT_MACHINE_ID_SIZE; ++i) {
        hex[2 * i] = kHex[id[i] >> 4];
        hex[2 * i + 1] = kHex[id[i] & 15];
    }
    hex[2 * VORNCRYPT_MACHINE_ID_SIZE] = '\0';
}

static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int VornCryptMachine_Parse(const char* hex, unsigned char id[VORNCRYPT_MACHINE_ID_SIZE]) {
    int i;
    if (hex == NULL || id == NULL || strlen(hex) != 2 * VORNCRYPT_MACHINE_ID_SIZE) return 0;
    for (i = 0; i < 2 * VORNCRYPT_MACHINE_ID_SIZE; ++i) {
        if (HexDigit(hex[i]) < 0) return 0;
    }
    for (i = 0; i < VORNCRYPT_MACHINE_ID_SIZE; ++i) {
        id[i] = (unsigned char)(HexDigit(hex[2 * i]) << 4 | HexDigit(hex[2 * i + 1]));
    }
    return 1;
}

int64_t VornCryptActivation_Minute(int32_t year, int32_t month, int32_t day, int32_t hour,
                                   int32_t minute) {
    return (int64_t)VornCryptLicense_Day(year, month, day) * 1440 + hour * 60 + minute;
}

int64_t VornCryptActivation_Now(void) { return (int64_t)time(NULL) / 60; }

/* A number below 2^256 as 32 bytes, most significant first. */
static void NumberBytes(const BigNumber* number, unsigned char* bytes) {
    int w;
    memset(bytes, 0, kNumberBytes);
    for (w = 1; w <= number->word[0] && w <= kNumberBytes / 2; ++w) {
        bytes[kNumberBytes - 2 * w] = (unsigned char)(number->word[w] >> 8);
        bytes[kNumberBytes - 2 * w + 1] = (unsigned char)number->word[w];
    }
}

/* A token's value: its kind, serial, seat and lease's end, three zero
 * bytes, and the digest over them, the license key's pair (r, then s),
 * the machine's id and the whole cooked name. 0 when key_text holds no
 * pair, or SHA-256 failed. */
static int TokenValue(const VornCryptActivation* activation, const char* name,
                      const char* key_text, const unsigned char* machine, unsigned char* bytes) {
    unsigned char middle[2 * kNumberBytes + VORNCRYPT_MACHINE_ID_SIZE];
    NumberPair key;
    int done;
    if (activation == NULL || machine == NULL || !ReadPair(key_text, &key)) return 0;
    memset(bytes, 0, kValueBytes);
    bytes[0] = kTokenKind;
    PutBigEndian(bytes + 1, activation->serial, 4);
    PutBigEndian(bytes + 5, activation->seat, 2);
    PutBigEndian(bytes + 7, activation->lease_end, 4);
    NumberBytes(&key.first, middle);
    NumberBytes(&key.second, middle + kNumberBytes);
    memcpy(middle + 2 * kNumberBytes, machine, VORNCRYPT_MACHINE_ID_SIZE);
    done = Digest(kTokenDomain, sizeof kTokenDomain, bytes, middle, sizeof middle, name, 0, 1,
                  bytes + kHeadBytes);
    VornCrypt_PairEnd(&key);
    return done;
}

int VornCryptActivation_Value(const VornCryptActivation* activation, const char* name,
                              const char* key_text,
                              const unsigned char machine[VORNCRYPT_MACHINE_ID_SIZE],
                              BigNumber* value) {
    unsigned char bytes[kValueBytes];
    if (value == NULL || !TokenValue(activation, name, key_text, machine, bytes)) return 0;
    FromBytes(bytes, value);
    return 1;
}

int VornCryptActivation_Sign(const BigNumber* private_key, const BigNumber* one_time,
                             const char* name, const char* key_text,
                             const unsigned char machine[VORNCRYPT_MACHINE_ID_SIZE],
                             const VornCryptActivation* activation, char token[133]) {
    BigNumber value;
    NumberPair pair;
    if (token == NULL ||
        !VornCryptActivation_Value(activation, name, key_text, machine, &value)) {
        return 0;
    }
    VornCrypt_Sign(private_key, one_time, &value, &pair);
    if (pair.first.word[0] == 0) return 0;
    PairText(&pair, token);
    VornCrypt_PairEnd(&pair);
    return 1;
}

VornCryptTokenStatus VornCryptActivation_Check(const BigNumber* public_key, const char* name,
                                               const char* key_text,
                                               const unsigned char machine[VORNCRYPT_MACHINE_ID_SIZE],
                                               const char* token_text, int64_t now,
                                               VornCryptActivation* activation) {
    NumberPair pair;
    BigNumber value;
    unsigned char bytes[kValueBytes], expected[kValueBytes];
    VornCryptActivation read;
    if (!RecoverPair(public_key, token_text, &pair, &value) || !ToBytes(&value, bytes) ||
        bytes[0] != kTokenKind || bytes[11] != 0 || bytes[12] != 0 || bytes[13] != 0) {
        return VORNCRYPT_TOKEN_INVALID;
    }
    read.serial = GetBigEndian(bytes + 1, 4);
    read.seat = (uint16_t)GetBigEndian(bytes + 5, 2);
    read.lease_end = GetBigEndian(bytes + 7, 4);
    if (!TokenValue(&read, name, key_text, machine, expected) ||
        memcmp(expected + kHeadBytes, bytes + kHeadBytes, kDigestBytes) != 0) {
        return VORNCRYPT_TOKEN_INVALID;
    }
    if (activation != NULL) *activation = read;
    return now < (int64_t)read.lease_end ? VORNCRYPT_TOKEN_VALID : VORNCRYPT_TOKEN_LEASE_ENDED;
}
