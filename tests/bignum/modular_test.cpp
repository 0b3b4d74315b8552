// Arithmetic modulo the order n and other odd moduli below 2^255 against
// GMP: the constants MakeModulus computes at compile time, reduction of
// any 256-bit value, and sums, differences and products of residues at the
// edges and at random.
#include "bignum/modular.h"

#include <gtest/gtest.h>

#include "curve/order.h"
#include "fixed_numbers.h"
#include "mpz.h"

namespace vorncrypt {
namespace {

// One parameter of the suite. The name ends up in the test's name, so it has to be unique and made
// of letters, digits and underscores.
struct NamedModulus {
    const char* name;
    Modulus modulus;
};

// gtest finds this by argument-dependent lookup and shows the name for the parameter instead of a
// dump of its bytes.
void PrintTo(const NamedModulus& modulus, std::ostream* out) { *out << modulus.name; }

// Built at compile time, as the library builds kOrder.
constexpr NamedModulus kModuli[] = {
    {"order", kOrder},
    {"three", MakeModulus(FromHex("3"))},
    {"one_limb", MakeModulus(FromHex("ffffffff"))},
    {"two_limbs", MakeModulus(FromHex("ffffffffffffffc5"))},
    {"low_limb_one", MakeModulus(FromHex("100000000000000000000000000000001"))},
    {"sparse", MakeModulus(FromHex("1000000000000000000000001000000000000000000000001"))},
    {"dense_255_bits",
     MakeModulus(FromHex("5a8279996ed9eba18f1bbcdcca62c1d6243f6a8885a308d313198a2e03707345"))},
    {"two_255_minus_19",
     MakeModulus(FromHex("7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed"))},
    // 2^255 - c with c^2 = -7 mod 2^126: 2^512 = 4 c^2 mod m has limbs of
    // all ones, 32 and 64 bits wide, which make the products of a reduction
    // carry past the top of the running sum.
    {"full_limbs_in_r_squared",
     MakeModulus(FromHex("7ffffffffffffffffffffffffffffffff5c60e408c3fadc5e64b449c63673f4b"))},
    {"two_255_minus_1",
     MakeModulus(FromHex("7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"))},
};

constexpr int kModularRounds = 2000;

// Each TEST_P runs once per entry of kModuli. gtest makes a new fixture for every run, so random_
// starts from the same seed each time and a failure does not depend on which tests ran before.
class Modular : public ::testing::TestWithParam<NamedModulus> {
protected:
    const Modulus& modulus() const { return GetParam().modulus; }
    Mpz m() const { return Mpz(modulus().m); }

    // mpz_mod never gives a negative result, so negative values may be passed and the outcome lies
    // in 0 .. m - 1, as ToUint256 requires. The temporary from m() lives to the end of the call
    // that uses its pointer.
    Uint256 Residue(const Mpz& value) const {
        Mpz r;
        mpz_mod(r.get(), value.get(), m().get());
        return r.ToUint256();
    }
    Uint256 RandomResidue() { return Residue(Mpz(RandomUint256(random_))); }

    // 0, 1, 2, m - 1, m - 2, (m - 1) / 2, (m + 1) / 2, m - 2^32, m - 2^128,
    // and random residues; reduced, so duplicates for small m.
    std::vector<Uint256> EdgeResidues() {
        std::vector<Uint256> residues;
        const Mpz modulus = m();
        // Negative offsets are moved up by m first. For m = 3 the five values are 0, 1, 2, 2 and
        // 1.
        for (long offset : {0L, 1L, 2L, -1L, -2L}) {
            Mpz value(offset);
            if (offset < 0) mpz_add(value.get(), value.get(), modulus.get());
            residues.push_back(Residue(value));
        }
        // m is odd, so the shift gives (m - 1) / 2 exactly and adding 1 gives (m + 1) / 2; twice
        // the first is m - 1, twice the second wraps to 1.
        Mpz half;
        mpz_fdiv_q_2exp(half.get(), modulus.get(), 1);
        residues.push_back(Residue(half));
        mpz_add_ui(half.get(), half.get(), 1);
        residues.push_back(Residue(half));
        // For a modulus below 2^bits the difference is negative and Residue folds it back: 3 -
        // 2^32 becomes 2 modulo 3.
        for (unsigned bits : {32u, 128u}) {
            Mpz value;
            mpz_setbit(value.get(), bits);
            mpz_sub(value.get(), modulus.get(), value.get());
            residues.push_back(Residue(value));
        }
        for (int i = 0; i < 12; ++i) residues.push_back(RandomResidue());
        return residues;
    }

    std::mt19937_64 random_{2};
};

TEST_P(Modular, ConstantsAreThoseOfTheModulus) {
    // Only an odd m has an inverse modulo a power of two, so the check of minus_inverse below
    // depends on this.
    EXPECT_EQ(modulus().m.limb[0] & 1, 1u);
    // -1/m modulo 2 to the width of the constant.
    const auto minus_inverse = modulus().minus_inverse;
    // The constant is read as a single word of its own size, whatever that is, and c m + 1 must be
    // a multiple of 2^width. For m = 3, c is 0x55...5: 3 c is all ones, and adding 1 clears every
    // bit of the width.
    Mpz check;
    mpz_import(check.get(), 1, -1, sizeof minus_inverse, 0, 0, &minus_inverse);
    mpz_mul(check.get(), check.get(), m().get());
    mpz_add_ui(check.get(), check.get(), 1);
    EXPECT_TRUE(mpz_divisible_2exp_p(check.get(), 8 * sizeof minus_inverse)) << "not -1/m";
    Mpz r_squared;
    mpz_setbit(r_squared.get(), 512);
    mpz_mod(r_squared.get(), r_squared.get(), m().get());
    EXPECT_TRUE(SameNumber(modulus().r_squared, r_squared)) << "not 2^512 mod m";
}

TEST(Order, IsTheBasePointsOrder) {
    // GMP parses this literal, so the expected value does not pass through FromHex.
    EXPECT_TRUE(
        SameNumber(kOrder.m, Mpz("1004010040100401004010040100400fd6b68ce9b8d254a2f86d65c253111")));
}

TEST_P(Modular, ReducesEveryValueBelow2To256) {
    std::vector<Uint256> values = LimbEdges();
    const Mpz m_value = m();
    // Multiples of m and their neighbours, as far as they go below 2^256.
    for (unsigned long k : {1ul, 2ul, 3ul, 0xFFFFul}) {
        for (long offset : {-1L, 0L, 1L}) {
            Mpz value;
            mpz_mul_ui(value.get(), m_value.get(), k);
            if (offset < 0) mpz_sub_ui(value.get(), value.get(), 1);
            if (offset > 0) mpz_add_ui(value.get(), value.get(), 1);
            if (mpz_sizeinbase(value.get(), 2) <= 256) values.push_back(value.ToUint256());
        }
    }
    Mpz top;  // 2^256 - m
    mpz_setbit(top.get(), 256);
    mpz_sub(top.get(), top.get(), m_value.get());
    values.push_back(top.ToUint256());
    for (int i = 0; i < kModularRounds; ++i) values.push_back(RandomUint256(random_));

    for (const Uint256& a : values) {
        const Mpz x(a);
        Uint256 r;
        ModReduce(r, a, modulus());
        ASSERT_TRUE(SameNumber(r, Mpz(Residue(x)))) << x.Hex() << " mod " << m_value.Hex();
        Uint256 in_place = a;
        ModReduce(in_place, in_place, modulus());
        ASSERT_EQ(in_place, r);
    }
}

// Both operands must already be below m, which the callers ensure by passing residues. A failed
// ASSERT leaves only this function, so the caller's loop goes on to the next pair.
void CheckResiduePair(const Uint256& a, const Uint256& b, const Modulus& modulus) {
    const Mpz x(a), y(b), m(modulus.m);
    Mpz sum, difference, product;
    mpz_add(sum.get(), x.get(), y.get());
    mpz_mod(sum.get(), sum.get(), m.get());
    // The exact difference may be negative; mpz_mod then lifts it into range, so 0 - 1 is expected
    // to be m - 1.
    mpz_sub(difference.get(), x.get(), y.get());
    mpz_mod(difference.get(), difference.get(), m.get());
    mpz_mul(product.get(), x.get(), y.get());
    mpz_mod(product.get(), product.get(), m.get());

    Uint256 r;
    ModAdd(r, a, b, modulus);
    ASSERT_TRUE(SameNumber(r, sum)) << x.Hex() << " + " << y.Hex();
    ModSubtract(r, a, b, modulus);
    ASSERT_TRUE(SameNumber(r, difference)) << x.Hex() << " - " << y.Hex();
    ModMultiply(r, a, b, modulus);
    ASSERT_TRUE(SameNumber(r, product)) << x.Hex() << " * " << y.Hex();

    // The result may be either operand, or both.
    Uint256 in_a = a, in_b = b, both = a;
    // Each operation is tried with the result over its left operand and over its right one, since
    // a limb written too early would spoil a different input in each case.
    ModAdd(in_a, in_a, b, modulus);
    ModSubtract(in_b, a, in_b, modulus);
    ASSERT_TRUE(SameNumber(in_a, sum));
    ASSERT_TRUE(SameNumber(in_b, difference));
    in_a = a;
    in_b = b;
    ModMultiply(in_a, in_a, b, modulus);
    ModMultiply(in_b, a, in_b, modulus);
    ASSERT_TRUE(SameNumber(in_a, product));
    ASSERT_TRUE(SameNumber(in_b, product));
    Mpz square;
    mpz_mul(square.get(), x.get(), x.get());
    mpz_mod(square.get(), square.get(), m.get());
    // With one object in all three places, an early write would change both factors at once.
    ModMultiply(both, both, both, modulus);
    ASSERT_TRUE(SameNumber(both, square)) << x.Hex() << "^2";
}

TEST_P(Modular, AddsSubtractsAndMultipliesResidues) {
    const std::vector<Uint256> residues = EdgeResidues();
    for (const Uint256& a : residues) {
        for (const Uint256& b : residues) CheckResiduePair(a, b, modulus());
    }
    for (int i = 0; i < kModularRounds; ++i)
        CheckResiduePair(RandomResidue(), RandomResidue(), modulus());
}

// The suffix comes from the entry's name, so a run is reported as, for example, the case "order"
// or "three" instead of by its index.
INSTANTIATE_TEST_SUITE_P(Moduli, Modular, ::testing::ValuesIn(kModuli),
                         [](const ::testing::TestParamInfo<NamedModulus>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vorncrypt
