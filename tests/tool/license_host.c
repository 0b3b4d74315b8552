/* A C host with the license helper (bindings/c), for checking licenses
 * across implementations: the tool's licenses by the helper, and the
 * helper's by the tool. Names come as the hex of the bytes the host
 * passes, numbers as hex, fields and days as decimal.
 *
 *     license_host check PUBLIC NAME_HEX KEY TODAY
 *         prints "STATUS PRODUCT EDITION FEATURES EXPIRY SEATS SERIAL"
 *         (STATUS valid, expired, revoked, plain, unknown or invalid,
 *         alone for the last three)
 *     license_host issue PRIVATE ONE_TIME NAME_HEX PRODUCT EDITION FEATURES
 *                        EXPIRY SEATS SERIAL
 *         prints the key
 *     license_host sign PRIVATE ONE_TIME VALUE
 *         prints the key signing any value, as pair text: for values that
 *         no issuer makes, to show what checkers make of them
 *     license_host -
 *         one such request a line of standard input, its words split at
 *         spaces, and a line of output for each: a host start costs much
 *         under wine
 *
 * Exit status 0, or 2 for wrong arguments. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vorncrypt.h"
#include "vorncrypt_license.h"

enum { kMostName = 512 };

/* Big-endian hex, four digits a word from the end. */
static int NumberFromHex(const char* hex, BigNumber* number) {
    size_t length = strlen(hex), end, w = 0;
    memset(number, 0, sizeof *number);
    if (length == 0 || length > 64 || strspn(hex, "0123456789abcdef") != length) return 0;
    for (end = length; end > 0; end = end > 4 ? end - 4 : 0) {
        char part[5] = {0};
        const size_t start = end > 4 ? end - 4 : 0;
        memcpy(part, hex + start, end - start);
        number->word[1 + w++] = (uint16_t)strtoul(part, NULL, 16);
    }
    number->word[0] = (uint16_t)w;
    while (number->word[0] > 0 && number->word[number->word[0]] == 0) --number->word[0];
    return 1;
}

static int NameFromHex(const char* hex, char* name) {
    size_t i, length = strlen(hex);
    if (length % 2 != 0 || length / 2 >= kMostName) return 0;
    for (i = 0; i < length / 2; ++i) {
        char pair[3] = {hex[2 * i], hex[2 * i + 1], 0};
        name[i] = (char)strtoul(pair, NULL, 16);
    }
    name[length / 2] = '\0';
    return 1;
}

static int Check(char** words) {
    static const char* const kStatus[] = {"invalid", "plain",   "valid",
                                          "expired", "revoked", "unknown"};
    BigNumber public_key;
    char name[kMostName];
    VornCryptLicense license;
    VornCryptKeyStatus status;
    if (!NumberFromHex(words[0], &public_key) || !NameFromHex(words[1], name)) return 2;
    status = VornCryptLicense_Check(&public_key, name, words[2], atoi(words[3]), NULL, 0, &license,
                                    NULL);
    if (status < VORNCRYPT_LICENSE_VALID || status > VORNCRYPT_LICENSE_REVOKED) {
        printf("%s\n", kStatus[status]);
    } else {
        printf("%s %u %u %u %u %u %lu\n", kStatus[status], license.product, license.edition,
               license.features, license.expiry, license.seats, (unsigned long)license.serial);
    }
    return 0;
}

static int Issue(char** words) {
    BigNumber private_key, one_time;
    char name[kMostName], key[133];
    VornCryptLicense license;
    if (!NumberFromHex(words[0], &private_key) || !NumberFromHex(words[1], &one_time) ||
        !NameFromHex(words[2], name)) {
        return 2;
    }
    license.product = (uint16_t)atoi(words[3]);
    license.edition = (uint8_t)atoi(words[4]);
    license.features = (uint16_t)atoi(words[5]);
    license.expiry = (uint16_t)atoi(words[6]);
    license.seats = (uint16_t)atoi(words[7]);
    license.serial = (uint32_t)strtoul(words[8], NULL, 10);
    if (!VornCryptLicense_Issue(&private_key, &one_time, name, &license, key)) return 2;
    printf("%s\n", key);
    return 0;
}

static int SignValue(char** words) {
    BigNumber private_key, one_time, value;
    NumberPair pair;
    int w;
    if (!NumberFromHex(words[0], &private_key) || !NumberFromHex(words[1], &one_time) ||
        !NumberFromHex(words[2], &value)) {
        return 2;
    }
    VornCrypt_Sign(&private_key, &one_time, &value, &pair);
    if (pair.first.word[0] == 0) return 2;
    printf("10");
    for (w = 1; w <= 16; ++w) printf("%04x", (unsigned)pair.second.word[w]);
    printf("10");
    for (w = 1; w <= 16; ++w) printf("%04x", (unsigned)pair.first.word[w]);
    printf("\n");
    return 0;
}

/* One request: the command and its words. */
static int Request(int count, char** words) {
    if (count == 5 && strcmp(words[0], "check") == 0) return Check(words + 1);
    if (count == 10 && strcmp(words[0], "issue") == 0) return Issue(words + 1);
    if (count == 4 && strcmp(words[0], "sign") == 0) return SignValue(words + 1);
    return 2;
}

static int Requests(void) {
    char line[4 * kMostName];  /* the longest: a check of the longest name */
    while (fgets(line, sizeof line, stdin) != NULL) {
        char* words[10];
        int count = 0;
        char* word;
        for (word = strtok(line, " \r\n"); word != NULL; word = strtok(NULL, " \r\n")) {
            if (count == 10) return 2;
            words[count++] = word;
        }
        if (Request(count, words) != 0) return 2;
    }
    return 0;
}

int main(int argc, char** argv) {
    int status = 2;
    if (VornCrypt_Init() != 0) return 2;
    if (argc == 2 && strcmp(argv[1], "-") == 0) {
        status = Requests();
    } else if (argc > 1) {
        status = Request(argc - 1, argv + 1);
    }
    VornCrypt_Quit();
    if (status == 2) fprintf(stderr, "usage: see the comment at the top of license_host.c\n");
    return status;
}
