// The fixed-size integers against GMP, on every pair of limb edges and on
// random operands.
#include "bignum/uint256.h"

#include <gtest/gtest.h>

#include "fixed_numbers.h"
#include "mpz.h"

namespace vorncrypt {
namespace {

constexpr int kRounds = 3000;

// The edges and as many random values, paired every way.
class Uint256Pairs : public ::testing::Test {
protected:
    void SetUp() override {
        values_ = LimbEdges();
        // The count is taken before the loop, as values_ grows inside it and a bound of
        // values_.size() would never be reached.
        const size_t edges = values_.size();
        for (size_t i = 0; i < edges; ++i) values_.push_back(RandomUint256(random_));
    }
    std::vector<Uint256> values_;
    std::mt19937_64 random_{1};
};

Mpz Power(unsigned bits) {
    Mpz power;
    mpz_setbit(power.get(), bits);
    return power;
}

// Compares sum, difference, carry, borrow and the less-than mask with GMP's unbounded results for
// one pair.
void CheckAddAndSubtract(const Uint256& a, const Uint256& b) {
    const Mpz x(a), y(b), r256 = Power(256);
    Mpz sum, difference;
    mpz_add(sum.get(), x.get(), y.get());
    mpz_sub(difference.get(), x.get(), y.get());

    Uint256 r;
    const uint32_t carry = Uint256Add(r, a, b);
    // A carry is due exactly when the true sum reaches 2^256: 2^256 - 1 plus 1 leaves 0 and
    // carries 1.
    EXPECT_EQ(carry, mpz_cmp(sum.get(), r256.get()) >= 0 ? 1u : 0u);
    mpz_mod(sum.get(), sum.get(), r256.get());
    EXPECT_TRUE(SameNumber(r, sum)) << x.Hex() << " + " << y.Hex();

    const uint32_t borrow = Uint256Subtract(r, a, b);
    // A borrow is due exactly when a < b: 0 - 1 leaves 2^256 - 1 and borrows 1, and the mpz_mod
    // below maps the true -1 to the same number.
    EXPECT_EQ(borrow, mpz_sgn(difference.get()) < 0 ? 1u : 0u);
    mpz_mod(difference.get(), difference.get(), r256.get());
    EXPECT_TRUE(SameNumber(r, difference)) << x.Hex() << " - " << y.Hex();

    EXPECT_EQ(Uint256MaskIfLess(a, b), mpz_cmp(x.get(), y.get()) < 0 ? 0xFFFFFFFFu : 0u)
        << x.Hex() << " < " << y.Hex();

    // The result may be either operand.
    Uint256 in_a = a, in_b = b;
    Uint256Add(in_a, in_a, b);
    Uint256Subtract(in_b, a, in_b);
    EXPECT_TRUE(SameNumber(in_a, sum));
    EXPECT_TRUE(SameNumber(in_b, difference));
}

TEST_F(Uint256Pairs, AddAndSubtractCarryThroughEveryLimb) {
    for (const Uint256& a : values_) {
        for (const Uint256& b : values_) CheckAddAndSubtract(a, b);
    }
    for (int i = 0; i < kRounds; ++i)
        CheckAddAndSubtract(RandomUint256(random_), RandomUint256(random_));
}

TEST_F(Uint256Pairs, SelectTakesTheMaskedOperand) {
    for (const Uint256& a : values_) {
        for (const Uint256& b : values_) {
            Uint256 r;
            Uint256Select(r, 0xFFFFFFFFu, a, b);
            ASSERT_EQ(r, a);
            Uint256Select(r, 0, a, b);
            ASSERT_EQ(r, b);
            // Here the output is the operand not chosen, so it has to be fully overwritten;
            // Recover calls Uint256Select with its output as the last operand too.
            Uint256 in_b = b;
            Uint256Select(in_b, 0xFFFFFFFFu, a, in_b);
            ASSERT_EQ(in_b, a);
        }
    }
}

TEST_F(Uint256Pairs, BitsZeroTestAndWordCount) {
    for (const Uint256& a : values_) {
        const Mpz x(a);
        EXPECT_EQ(Uint256MaskIfZero(a), mpz_sgn(x.get()) == 0 ? 0xFFFFFFFFu : 0u) << x.Hex();
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(Uint256Bit(a, i), static_cast<uint32_t>(mpz_tstbit(x.get(), i))) << i;
        }
        // mpz_sizeinbase gives 1 for zero, so zero is handled apart to expect no words. Rounding
        // up, 65535 with 16 bits takes one word and 65536 with 17 bits takes two.
        const uint32_t bits = mpz_sgn(x.get()) == 0 ? 0 : mpz_sizeinbase(x.get(), 2);
        EXPECT_EQ(Uint256WordCount(a), (bits + 15) / 16) << x.Hex();
    }
}

TEST_F(Uint256Pairs, WordsBothWays) {
    for (const Uint256& a : values_) {
        uint16_t words[16];
        Uint256ToWords(words, a);
        Mpz from_words;
        // Sixteen words, least significant first, are read by GMP on its own, so a mistake made
        // alike in both conversions would not cancel out.
        mpz_import(from_words.get(), 16, -1, sizeof(uint16_t), 0, 0, words);
        EXPECT_TRUE(SameNumber(a, from_words));
        EXPECT_EQ(Uint256FromWords(words, 16), a);
    }
    // Words past the count add nothing.
    for (int round = 0; round < 200; ++round) {
        uint16_t words[16];
        for (uint16_t& word : words) word = static_cast<uint16_t>(random_());
        // The words from count on hold random values, not zeros, so reading one too many would
        // nearly always show. A count of 0 must give 0, and 16 uses the whole array.
        for (int count = 0; count <= 16; ++count) {
            Mpz expected;
            mpz_import(expected.get(), count, -1, sizeof(uint16_t), 0, 0, words);
            ASSERT_TRUE(SameNumber(Uint256FromWords(words, count), expected)) << count;
        }
    }
}

}  // namespace
}  // namespace vorncrypt
