/* Checks a registration key as a vendor's program does: the user types a
 * name and the key that came with the licence; the key must be the vendor's
 * signature of the checksum of the cooked name.
 *
 *     check_key "Ada Lovelace" KEY
 *
 * with KEY the 132 hex digits `vorncrypt sign` issued (they start with 10,
 * the count of the first number's 16 words), prints "valid" and exits 0,
 * or "invalid" and exits 1. The key may be typed in groups, with dashes,
 * spaces or line breaks, in either case. */
#include <stdio.h>
#include <string.h>

#include "vorncrypt.h"

/* The vendor's public key as `vorncrypt keygen` printed it,
 * a211e07999c71af99f67d360685e8c601923b93fe5863492dd4531cb6779b730, in
 * 16-bit words: the count, then the value least significant first. The
 * program carries only this; the private key stays with the vendor. */
static const BigNumber kVendorPublicKey = {{16, 0xb730, 0x6779, 0x31cb, 0xdd45, 0x3492, 0xe586,
                                            0xb93f, 0x1923, 0x8c60, 0x685e, 0xd360, 0x9f67, 0x1af9,
                                            0x99c7, 0xe079, 0xa211}};

/* Room for the longest key, 132 hex digits, and a terminator. */
#define KEY_TEXT_SIZE 133

static int KeyIsValid(const char* name, const char* key) {
    char cooked[KEY_TEXT_SIZE];
    NumberPair pair;
    BigNumber checksum;
    uint32_t crc;
    int valid;
    /* The key is pair text as typed: CookKey keeps its hex digits alone,
     * lowered, and AssembleKeys reads them into a signature pair. */
    CookKey(cooked, key, sizeof cooked);
    if (!AssembleKeys(&pair, cooked)) return 0;
    /* The signed value is the checksum of the cooked name, so "ADA LOVELACE"
     * and "Ada Lovelace" have the same key. */
    crc = CalcUserCRC(name);
    memset(&checksum, 0, sizeof checksum);
    checksum.word[0] = 2;
    checksum.word[1] = (uint16_t)(crc & 0xFFFF);
    checksum.word[2] = (uint16_t)(crc >> 16);
    valid = VornCrypt_Verify(&kVendorPublicKey, &checksum, &pair) == 1;
    VornCrypt_Clear(&pair);
    return valid;
}

int main(int argc, char** argv) {
    int valid;
    if (argc != 3) {
        fprintf(stderr, "usage: check_key NAME KEY\n");
        return 2;
    }
    /* The public-key functions need the library's tables. */
    if (VornCrypt_Init() != 0) {
        fprintf(stderr, "check_key: out of memory\n");
        return 2;
    }
    valid = KeyIsValid(argv[1], argv[2]);
    VornCrypt_Quit();
    puts(valid ? "valid" : "invalid");
    return valid ? 0 : 1;
}
