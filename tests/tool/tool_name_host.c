/* A host program that checks a typed key for a name given as the exact
 * bytes it passes to CalcUserCRC, as a host in another character set would
 * (a Win32 ANSI program passes windows-1252, a Linux one UTF-8). The bytes
 * come as hex, so that no command line can translate them on the way.
 *
 *     tool_name_host PUBLIC NAME_BYTES_HEX KEY
 *
 * prints "valid" and exits 0, or "invalid" and exits 1; 2 for wrong
 * arguments. The key is cooked first, as every checking host should. */
#include <stdio.h>
#include <string.h>

#include "vorncrypt.h"

static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/* Big-endian hex of at most 64 digits into a number without zero top
 * words. */
static int ReadNumber(const char* hex, BigNumber* number) {
    const size_t length = strlen(hex);
    size_t i;
    int count;
    memset(number, 0, sizeof *number);
    if (length == 0 || length > 64) return 0;
    for (i = 0; i < length; ++i) {
        const int digit = HexValue(hex[length - 1 - i]);
        if (digit < 0) return 0;
        number->word[1 + i / 4] |= (uint16_t)(digit << (4 * (i % 4)));
    }
    count = (int)((length + 3) / 4);
    while (count > 0 && number->word[count] == 0) --count;
    number->word[0] = (uint16_t)count;
    return 1;
}

static int ReadBytes(const char* hex, char* bytes, size_t capacity) {
    const size_t length = strlen(hex);
    size_t i;
    if (length % 2 != 0 || length / 2 >= capacity) return 0;
    for (i = 0; i < length / 2; ++i) {
        const int high = HexValue(hex[2 * i]), low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return 0;
        bytes[i] = (char)(high << 4 | low);
    }
    bytes[length / 2] = '\0';
    return 1;
}

int main(int argc, char** argv) {
    BigNumber public_key, checksum;
    NumberPair pair;
    char name[256], key[512];
    uint32_t crc;
    int valid;
    if (argc != 4 || !ReadNumber(argv[1], &public_key) || !ReadBytes(argv[2], name, sizeof name) ||
        strlen(argv[3]) >= sizeof key) {
        fprintf(stderr, "usage: tool_name_host PUBLIC NAME_BYTES_HEX KEY\n");
        return 2;
    }
    if (VornCrypt_Init() != 0) return 2;
    CookKey(key, argv[3], (int32_t)sizeof key);
    crc = CalcUserCRC(name);
    memset(&checksum, 0, sizeof checksum);
    checksum.word[1] = (uint16_t)(crc & 0xFFFF);
    checksum.word[2] = (uint16_t)(crc >> 16);
    checksum.word[0] = (uint16_t)(checksum.word[2] != 0 ? 2 : checksum.word[1] != 0 ? 1 : 0);
    valid = AssembleKeys(&pair, key) == 1 && VornCrypt_Verify(&public_key, &checksum, &pair) == 1;
    VornCrypt_Quit();
    puts(valid ? "valid" : "invalid");
    return valid ? 0 : 1;
}
