// The folding engine's multipliers, each checked against what it stands
// for, by means that share nothing with their derivation.
#include "crc/fold_constants.h"

#include <gtest/gtest.h>

#include <bitset>

#include "crc/crc.h"
#include "reference.h"

namespace {

using vorncrypt::kCrcFoldConstants;

// x^e mod P in register form: the definition fed e zero bits from a register
// that holds x^0.
uint32_t PowerOfXByDefinition(int e) {
    const std::vector<unsigned char> zeros(static_cast<size_t>(e / 8));
    return ReferenceCrc(0x80000000u, zeros.data(), zeros.size());
}

// A multiplier in the plain order: bit d is the coefficient of x^d.
using Polynomial = std::bitset<80>;

Polynomial Plain(uint64_t multiplier) {
    Polynomial p;
    for (int d = 0; d <= 32; ++d) p[d] = (multiplier >> (32 - d)) & 1u;
    return p;
}

Polynomial Times(const Polynomial& a, const Polynomial& b) {
    Polynomial product;
    for (size_t d = 0; d < a.size(); ++d) {
        if (a[d]) product ^= b << d;
    }
    return product;
}

TEST(CrcFoldConstants, PowersOfXAreTheRemaindersOfTheDefinition) {
    const struct {
        int exponent;
        uint64_t multiplier;
    } cases[] = {
        {544, kCrcFoldConstants.x544}, {480, kCrcFoldConstants.x480}, {160, kCrcFoldConstants.x160},
        {96, kCrcFoldConstants.x96},   {64, kCrcFoldConstants.x64},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.multiplier, uint64_t{PowerOfXByDefinition(c.exponent)} << 1)
            << "x^" << c.exponent;
    }
}

TEST(CrcFoldConstants, GeneratorIsTheLibrarysWithItsTopTerm) {
    EXPECT_EQ(kCrcFoldConstants.generator, uint64_t{vorncrypt::kCrcGenerator} << 1 | 1);
}

// q = x^64 / P rounded down exactly when x^64 - q * P has degree below 32:
// it is then the remainder, which the definition gives too.
TEST(CrcFoldConstants, BarrettQuotientDividesXTo64) {
    const Polynomial q = Plain(kCrcFoldConstants.barrett_quotient);
    const Polynomial p = Plain(kCrcFoldConstants.generator);
    const Polynomial remainder = Times(q, p) ^ (Polynomial(1) << 64);
    EXPECT_EQ(remainder >> 32, Polynomial(0));
    EXPECT_EQ(remainder, Plain(uint64_t{PowerOfXByDefinition(64)} << 1));
}

}  // namespace
