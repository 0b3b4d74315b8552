// Every big-number operation checked against GMP on random operands of up
// to 16 words, the limit callers keep.
#include <gmp.h>
#include <gtest/gtest.h>

#include "reference/bignum.h"
#include "reference/records.h"

namespace vorncrypt::reference {
namespace {

// Owns one mpz_t from construction to destruction. Copying is deleted because two objects sharing
// the same limbs would both clear them.
class Mpz {
public:
    Mpz() { mpz_init(value_); }
    explicit Mpz(const BigNumber& n) : Mpz() {
        // The -1 means least significant word first, and the first 0 means native byte order,
        // matching the record's layout. A count of 0 imports as zero.
        mpz_import(value_, n.word[0], -1, sizeof(uint16_t), 0, 0, n.word + 1);
    }
    Mpz(const Mpz&) = delete;
    Mpz& operator=(const Mpz&) = delete;
    ~Mpz() { mpz_clear(value_); }
    mpz_ptr get() { return value_; }
    mpz_srcptr get() const { return value_; }

private:
    mpz_t value_;
};

::testing::AssertionResult Same(const BigNumber& n, const Mpz& expected) {
    Mpz actual(n);
    // Tested apart from the value because the import hides zero top words: {5, 0} and {5} both
    // become 5, yet only the second is normalised.
    const bool normalised = n.word[0] == 0 || n.word[n.word[0]] != 0;
    if (normalised && mpz_cmp(actual.get(), expected.get()) == 0) {
        return ::testing::AssertionSuccess();
    }
    char* text = mpz_get_str(nullptr, 16, expected.get());
    auto failure = ::testing::AssertionFailure()
                   << n << " but expected " << text << (normalised ? "" : " (not normalised)");
    // Given a null buffer, mpz_get_str allocates the text itself, with malloc by default. The
    // message has already taken its copy by now.
    free(text);
    return failure;
}

constexpr int kRounds = 3000;

// Gives 0 to 16 words, so the empty record is drawn as well as the longest operand callers may
// pass.
int RandomWords(std::mt19937_64& random) { return static_cast<int>(random() % 17); }

TEST(NumAgainstGmp, AddSubtractCompare) {
    // A fixed seed makes each run draw the same operands, so a failure can be repeated.
    std::mt19937_64 random(1);
    for (int i = 0; i < kRounds; ++i) {
        const BigNumber a = RandomNum(random, RandomWords(random));
        const BigNumber b = RandomNum(random, RandomWords(random));
        Mpz ma(a), mb(b), expected;
        const int order = mpz_cmp(ma.get(), mb.get());
        // Only the sign of mpz_cmp is defined, so it is reduced to the -1, 0 or 1 that NumCompare
        // returns.
        EXPECT_EQ(NumCompare(a, b), (order > 0) - (order < 0));

        BigNumber sum = a;
        NumAdd(sum, b);
        mpz_add(expected.get(), ma.get(), mb.get());
        EXPECT_TRUE(Same(sum, expected));

        // NumSubtract needs the larger operand first, so the two are swapped when a < b; GMP's
        // signed difference is made absolute to match.
        BigNumber difference = order >= 0 ? a : b;
        NumSubtract(difference, order >= 0 ? b : a);
        mpz_sub(expected.get(), ma.get(), mb.get());
        mpz_abs(expected.get(), expected.get());
        EXPECT_TRUE(Same(difference, expected));

        const uint16_t small = static_cast<uint16_t>(random());
        BigNumber plus_small = a;
        NumAddSmall(plus_small, small);
        mpz_add_ui(expected.get(), ma.get(), small);
        EXPECT_TRUE(Same(plus_small, expected));

        BigNumber product;
        NumMultiplySmall(product, a, small);
        mpz_mul_ui(expected.get(), ma.get(), small);
        EXPECT_TRUE(Same(product, expected));

        // For zero mpz_sizeinbase returns 1, whereas NumBitLength returns 0, so zero is handled
        // separately.
        EXPECT_EQ(NumBitLength(a), static_cast<int>(NumCount(a) ? mpz_sizeinbase(ma.get(), 2) : 0));
        // Reaches bit 299, beyond the 256 bits of the longest operand, so reads above the count
        // are checked too.
        const int bit = static_cast<int>(random() % 300);
        EXPECT_EQ(NumBit(a, bit), mpz_tstbit(ma.get(), bit));
    }
}

TEST(NumAgainstGmp, Shifts) {
    std::mt19937_64 random(2);
    for (int i = 0; i < kRounds; ++i) {
        const BigNumber a = RandomNum(random, RandomWords(random));
        // Stays within 1 to 15, the range both shifts require.
        const int s = 1 + static_cast<int>(random() % 15);
        Mpz ma(a), expected;
        BigNumber left = a;
        NumShiftLeft(left, s);
        mpz_mul_2exp(expected.get(), ma.get(), s);
        EXPECT_TRUE(Same(left, expected)) << "<< " << s;
        BigNumber right = a;
        NumShiftRight(right, s);
        mpz_fdiv_q_2exp(expected.get(), ma.get(), s);
        EXPECT_TRUE(Same(right, expected)) << ">> " << s;
    }
}

TEST(NumAgainstGmp, Remainder) {
    std::mt19937_64 random(3);
    for (int i = 0; i < kRounds; ++i) {
        // Up to 17 words, the longest dividend NumRemainder accepts, one more than the other
        // operands here.
        const BigNumber u = RandomNum(random, static_cast<int>(random() % 18));
        const BigNumber v = RandomNum(random, 1 + static_cast<int>(random() % 16));
        Mpz mu(u), mv(v), expected;
        BigNumber r = u;
        NumRemainder(r, v);
        mpz_mod(expected.get(), mu.get(), mv.get());
        EXPECT_TRUE(Same(r, expected)) << u << " mod " << v;
    }
}

TEST(NumAgainstGmp, MulModWithAnyAliasing) {
    std::mt19937_64 random(4);
    for (int i = 0; i < kRounds / 3; ++i) {
        // At least one word, since the modulus must not be zero.
        const BigNumber m = RandomNum(random, 1 + static_cast<int>(random() % 16));
        const BigNumber v = RandomNum(random, RandomWords(random));
        const BigNumber w = RandomNum(random, RandomWords(random));  // often w >= m
        Mpz mm(m), mv(v), mw(w), expected;
        mpz_mul(expected.get(), mv.get(), mw.get());
        // GMP forms the full product of up to 512 bits and reduces it once, so the expected value
        // does not depend on how NumMulMod interleaves its steps.
        mpz_mod(expected.get(), expected.get(), mm.get());

        BigNumber u;
        NumMulMod(u, v, w, m);
        EXPECT_TRUE(Same(u, expected));
        BigNumber as_v = v;
        NumMulMod(as_v, as_v, w, m);
        EXPECT_TRUE(Same(as_v, expected));
        BigNumber as_w = w;
        NumMulMod(as_w, v, as_w, m);
        EXPECT_TRUE(Same(as_w, expected));
        // The result replaces the modulus here, so the check fails if m is still read after u has
        // begun to change.
        BigNumber as_m = m;
        NumMulMod(as_m, v, w, as_m);
        EXPECT_TRUE(Same(as_m, expected));
    }
}

}  // namespace
}  // namespace vorncrypt::reference
