// Fixed-size integers for the tests: from hex at compile time, the values
// at the edges of the limbs, random ones, and how to compare and print them.
#ifndef VORNCRYPT_TESTS_BIGNUM_FIXED_NUMBERS_H
#define VORNCRYPT_TESTS_BIGNUM_FIXED_NUMBERS_H

#include <ostream>
#include <random>
#include <vector>

#include "bignum/uint256.h"

namespace vorncrypt {

constexpr int HexDigit(char c) {
    return c <= '9' ? c - '0' : c <= 'F' ? c - 'A' + 10 : c - 'a' + 10;
}

// Up to 64 hex digits, most significant first.
constexpr Uint256 FromHex(const char* hex) {
    Uint256 a{};
    for (; *hex != '\0'; ++hex) {
        for (int i = kUint256Limbs - 1; i > 0; --i)
            a.limb[i] = (a.limb[i] << 4) | (a.limb[i - 1] >> 28);
        a.limb[0] = (a.limb[0] << 4) | static_cast<uint32_t>(HexDigit(*hex));
    }
    return a;
}

// 0, 1, 2, 2^255 - 1, 2^255, 2^256 - 1, 2^(32 i) - 1 and 2^(32 i) for every
// limb boundary, single full limbs, single ones and alternating bits: the
// values whose carries and borrows run through every limb or none.
std::vector<Uint256> LimbEdges();
Uint256 RandomUint256(std::mt19937_64& random);

bool operator==(const Uint256& a, const Uint256& b);
void PrintTo(const Uint256& a, std::ostream* out);

}  // namespace vorncrypt

#endif
