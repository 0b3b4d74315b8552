// The recodings of scalars against their definitions, with GMP: the comb's
// windows, the ladder's fixed-length scalar and the phi-adic digits, whose
// sum is taken with the eigenvalue lambda of phi on the subgroup.
#include "curve/recode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "curve/order.h"
#include "forms.h"
#include "mpz.h"
#include "points_and_scalars.h"
#include "reference/bignum.h"
#include "reference/curve_points.h"
#include "reference/field_tables.h"
#include "reference/records.h"

namespace vorncrypt {
namespace {

const Mpz& N() {
    static const Mpz n(kOrder.m);
    return n;
}

Mpz Of(const BigNumber& k) { return Mpz(ToUint256(k)); }

// A square root of a mod the prime p, by Tonelli and Shanks.
Mpz SquareRoot(const Mpz& a, const Mpz& p) {
    EXPECT_EQ(mpz_legendre(a.get(), p.get()), 1);
    Mpz q, z(2L), c, t, r, b, exponent;
    // Write p - 1 = q 2^m with q odd: m is the number of trailing zero bits. z becomes the first
    // non-residue from 2 up, so c = z^q has order exactly 2^m.
    mpz_sub_ui(q.get(), p.get(), 1);
    unsigned long m = mpz_scan1(q.get(), 0);
    mpz_fdiv_q_2exp(q.get(), q.get(), m);
    while (mpz_legendre(z.get(), p.get()) != -1) mpz_add_ui(z.get(), z.get(), 1);
    mpz_powm(c.get(), z.get(), q.get(), p.get());
    mpz_powm(t.get(), a.get(), q.get(), p.get());
    // r = a^((q + 1) / 2) and t = a^q, hence r^2 = a t mod p. The loop keeps this relation, and r
    // is the root once t is 1.
    mpz_add_ui(exponent.get(), q.get(), 1);
    mpz_fdiv_q_2exp(exponent.get(), exponent.get(), 1);
    mpz_powm(r.get(), a.get(), exponent.get(), p.get());
    // With p = 17 and a = 2: q = 1, m = 4, z = 3 and t = r = 2. One pass finds i = 3 and b = 3,
    // giving t = 18 = 1 and r = 6, and indeed 36 = 2 mod 17.
    while (mpz_cmp_ui(t.get(), 1) != 0) {
        // i is the least number of squarings that takes t to 1, so t has order 2^i.
        unsigned long i = 0;
        Mpz power = t;
        while (mpz_cmp_ui(power.get(), 1) != 0) {
            mpz_powm_ui(power.get(), power.get(), 2, p.get());
            ++i;
        }
        b = c;
        // m - i - 1 squarings of c leave b with b^2 of order 2^i. Multiplying t by b^2 then lowers
        // its order, so m shrinks with each pass and the loop ends; r takes the factor b to keep
        // r^2 = a t.
        for (unsigned long j = 0; j + i + 1 < m; ++j) mpz_powm_ui(b.get(), b.get(), 2, p.get());
        m = i;
        mpz_powm_ui(c.get(), b.get(), 2, p.get());
        mpz_mul(t.get(), t.get(), c.get());
        mpz_mod(t.get(), t.get(), p.get());
        mpz_mul(r.get(), r.get(), b.get());
        mpz_mod(r.get(), r.get(), p.get());
    }
    return r;
}

// The two roots of x^2 - 33 x + 2^15 mod n: (33 +- sqrt(33^2 - 2^17)) / 2.
std::vector<Mpz> CharacteristicRoots() {
    // This is 1089 - 131072 = -129983, so mpz_mod is needed to bring it into 0..n-1.
    Mpz discriminant(33L * 33 - (1L << 17)), half, root;
    mpz_mod(discriminant.get(), discriminant.get(), N().get());
    const Mpz square_root = SquareRoot(discriminant, N());
    // n is odd, so (n + 1) / 2 is an integer, and twice it is n + 1 = 1 mod n.
    mpz_add_ui(half.get(), N().get(), 1);
    mpz_fdiv_q_2exp(half.get(), half.get(), 1);  // 1/2 mod n
    std::vector<Mpz> roots;
    for (int sign : {1, -1}) {
        root = Mpz(33L);
        if (sign > 0) mpz_add(root.get(), root.get(), square_root.get());
        if (sign < 0) mpz_sub(root.get(), root.get(), square_root.get());
        mpz_mul(root.get(), root.get(), half.get());
        mpz_mod(root.get(), root.get(), N().get());
        roots.push_back(root);
    }
    return roots;
}

// Comparing at the base point is enough: phi and multiplication by lambda are both homomorphisms,
// so if they agree on a generator they agree on the whole subgroup.
bool PhiIsMultiplicationBy(const Mpz& lambda) {
    const reference::CurvePoint& g = reference::BasePoint;
    return reference::BaseMultiple(ToBigNumber(lambda.ToUint256())) == ReferenceFrobenius(g);
}

class Recoding : public WithFieldTables {
protected:
    static void SetUpTestSuite() {
        WithFieldTables::SetUpTestSuite();
        lambda_ = new Mpz;
        // The field tables must be built first, since the check computes with the reference's
        // curve. If neither root passes, lambda_ stays 0, which the first test looks for.
        for (const Mpz& root : CharacteristicRoots()) {
            if (PhiIsMultiplicationBy(root)) *lambda_ = root;
        }
    }
    static void TearDownTestSuite() { delete lambda_; }

    // The edge scalars, then random ones below n.
    std::vector<NamedScalar> Scalars() {
        std::vector<NamedScalar> scalars = EdgeScalars();
        for (int i = 0; i < 2000; ++i) {
            scalars.push_back({"random " + std::to_string(i), RandomScalar(random_)});
        }
        return scalars;
    }

    static Mpz* lambda_;
    std::mt19937_64 random_{3};
};

Mpz* Recoding::lambda_ = nullptr;

// The result refers into the vector passed in, which must outlive it. An unknown name aborts the
// run.
const NamedScalar& Named(const std::vector<NamedScalar>& scalars, const std::string& name) {
    for (const NamedScalar& scalar : scalars) {
        if (scalar.name == name) return scalar;
    }
    std::abort();
}

TEST_F(Recoding, PhiIsMultiplicationByOneRootOfItsPolynomial) {
    const std::vector<Mpz> roots = CharacteristicRoots();
    ASSERT_EQ(roots.size(), 2u);
    for (const Mpz& root : roots) {
        Mpz value;  // root^2 - 33 root + 2^15
        mpz_mul(value.get(), root.get(), root.get());
        mpz_submul_ui(value.get(), root.get(), 33);
        mpz_add_ui(value.get(), value.get(), 1ul << 15);
        mpz_mod(value.get(), value.get(), N().get());
        EXPECT_EQ(mpz_sgn(value.get()), 0) << root.Hex();
    }
    // Exactly one root may pass: the two differ, and only one can be the factor by which phi acts
    // on G.
    EXPECT_NE(PhiIsMultiplicationBy(roots[0]), PhiIsMultiplicationBy(roots[1]));
    EXPECT_NE(mpz_sgn(lambda_->get()), 0);
}

// Each window v stands for the odd digit 2 v - 31 of weight 2^(5 j).
Mpz CombValue(const uint8_t (&windows)[kCombWindows], int count) {
    // Horner's rule from the top window down. A smaller count leaves out the top windows and gives
    // the value of the lower ones alone, which may be negative.
    Mpz sum;
    for (int j = count - 1; j >= 0; --j) {
        mpz_mul_2exp(sum.get(), sum.get(), kCombWindowBits);
        // The digit runs from -31 at v = 0 through -1 at 15 and 1 at 16 to 31 at v = 31. GMP's _ui
        // calls take unsigned values, so negative digits are subtracted by their size.
        if (windows[j] >= 16) mpz_add_ui(sum.get(), sum.get(), 2u * windows[j] - 31);
        if (windows[j] < 16) mpz_sub_ui(sum.get(), sum.get(), 31 - 2u * windows[j]);
    }
    return sum;
}

TEST_F(Recoding, CombWindowsSumToTheOddOfKAndKPlusN) {
    const std::vector<NamedScalar> scalars = Scalars();
    for (const NamedScalar& scalar : scalars) {
        uint8_t windows[kCombWindows];
        CombWindows(windows, ToUint256(scalar.k));
        for (uint8_t v : windows) ASSERT_LT(v, 32) << scalar.name;
        Mpz expected = Of(scalar.k);
        // A sum of odd digits with these weights is odd, so an even k can only be met as k + n, n
        // being odd. The comparison is of integers, not residues.
        if (mpz_even_p(expected.get())) mpz_add(expected.get(), expected.get(), N().get());
        const Mpz sum = CombValue(windows, kCombWindows);
        ASSERT_EQ(mpz_cmp(sum.get(), expected.get()), 0)
            << scalar.name << ": " << sum.Hex() << " for " << expected.Hex();
    }

    // Below the top window the edges reach the extreme digits.
    const std::pair<const char*, int> extremes[] = {
        {"one", 0},
        {"two_to_241_minus_n_plus_one", 0},
        {"two_to_241_minus_n_minus_one", 31},
    };
    // For k = 1 the 48 lower digits of -31 sum to 1 - 2^240 and a top digit of 1 restores 2^240.
    // The other two are even, so n is added: 2^241 + 1 has the same lower digits under a top digit
    // of 3, and 2^241 - 1 has all lower digits 31 under a top digit of 1.
    for (const auto& [name, v] : extremes) {
        uint8_t windows[kCombWindows];
        CombWindows(windows, ToUint256(Named(scalars, name).k));
        for (int j = 0; j < kCombWindows - 1; ++j)
            EXPECT_EQ(windows[j], v) << name << " window " << j;
    }
    // Here the sum of the lower windows is the top window's term mod n,
    // so the comb's last addition is a doubling.
    uint8_t windows[kCombWindows];
    // This k is odd and is recoded as it is. The top term is 2^240 and the lower windows sum to
    // 2^240 - n, so the two differ by n.
    CombWindows(windows, ToUint256(Named(scalars, "two_to_241_minus_n").k));
    Mpz lower = CombValue(windows, kCombWindows - 1), top;
    mpz_sub(top.get(), CombValue(windows, kCombWindows).get(), lower.get());
    mpz_sub(lower.get(), lower.get(), top.get());
    EXPECT_TRUE(mpz_divisible_p(lower.get(), N().get()));
}

TEST_F(Recoding, LadderScalarHasTopBit241AndCountsModN) {
    const std::vector<NamedScalar> scalars = Scalars();
    for (const NamedScalar& scalar : scalars) {
        const Mpz k = Of(scalar.k);
        const Mpz ladder(LadderScalar(ToUint256(scalar.k)));
        // One length for every k, 0 and n - 1 included, means the ladder's leading bit is always
        // at the same place.
        ASSERT_EQ(mpz_sizeinbase(ladder.get(), 2), static_cast<size_t>(kLadderTopBit + 1))
            << scalar.name << ": " << ladder.Hex();
        Mpz difference;
        mpz_sub(difference.get(), ladder.get(), k.get());
        ASSERT_TRUE(mpz_divisible_p(difference.get(), N().get())) << scalar.name;
    }
    // k + n reaches 2^241 at k = 2^241 - n; below, k + 2n is taken.
    const Mpz below(LadderScalar(ToUint256(Named(scalars, "two_to_241_minus_n_minus_one").k)));
    // One below the turn, k + n is 2^241 - 1, a bit too short, so the result is k + 2n = 2^241 + n
    // - 1. At the turn k + n is 2^241 itself.
    const Mpz at(LadderScalar(ToUint256(Named(scalars, "two_to_241_minus_n").k)));
    Mpz two_241, plus_2n;
    mpz_setbit(two_241.get(), kLadderTopBit);
    mpz_add(plus_2n.get(), two_241.get(), N().get());
    mpz_sub_ui(plus_2n.get(), plus_2n.get(), 1);
    EXPECT_EQ(mpz_cmp(below.get(), plus_2n.get()), 0) << below.Hex();
    EXPECT_EQ(mpz_cmp(at.get(), two_241.get()), 0) << at.Hex();
}

// r P = sum of d_i phi^i(P) on the whole curve, whose order is 32736 n:
// on the subgroup phi is lambda, and on the points over GF(2^15), which
// make up the rest, phi is 1.
TEST_F(Recoding, PhiDigitsExpandRForEveryPoint) {
    std::vector<Uint256> values;
    for (const NamedScalar& scalar : Scalars()) values.push_back(ToUint256(scalar.k));
    for (const char* hex : {"1004010040100401004010040100400fd6b68ce9b8d254a2f86d65c253111",
                            "8000000000000000000000000000000000000000000000000000000000000000",
                            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"}) {
        values.push_back(Mpz(hex).ToUint256());
    }
    // r is not reduced here: PhiDigits must cope with any 256-bit value, well above n too.
    for (int i = 0; i < 500; ++i) values.push_back(RandomUint256(random_));

    for (const Uint256& value : values) {
        int32_t digits[kOrbitSize];
        PhiDigits(digits, value);
        const Mpz r(value);
        // power holds lambda^i mod n, while phi = 1 on the subfield's points leaves the plain sum
        // of the digits to compare with r mod 32736. That number is also the polynomial at 1: 1 -
        // 33 + 32768.
        Mpz on_subgroup, on_subfield, power(1L);
        for (int32_t digit : digits) {
            ASSERT_LT(std::abs(digit), 1 << 16) << r.Hex();
            Mpz term;
            mpz_mul_si(term.get(), power.get(), digit);
            mpz_add(on_subgroup.get(), on_subgroup.get(), term.get());
            mpz_add(on_subfield.get(), on_subfield.get(), Mpz(static_cast<long>(digit)).get());
            mpz_mul(power.get(), power.get(), lambda_->get());
            mpz_mod(power.get(), power.get(), N().get());
        }
        // The differences may be negative, which does not matter to GMP's divisibility tests.
        mpz_sub(on_subgroup.get(), on_subgroup.get(), r.get());
        mpz_sub(on_subfield.get(), on_subfield.get(), r.get());
        ASSERT_TRUE(mpz_divisible_p(on_subgroup.get(), N().get())) << r.Hex();
        ASSERT_TRUE(mpz_divisible_ui_p(on_subfield.get(), 32736)) << r.Hex();
    }
}

// The same on points outside the subgroup, with the reference.
TEST_F(Recoding, PhiDigitsMultiplyPointsOfTheWholeCurve) {
    for (int i = 0; i < 3; ++i) {
        reference::CurvePoint p;
        // O is drawn again, as every multiple of it is O and the comparison would hold for any
        // digits.
        do p = RandomCurvePoint(random_);
        while (reference::PointIsInfinity(p));
        const Uint256 r = RandomUint256(random_);
        int32_t digits[kOrbitSize];
        PhiDigits(digits, r);
        reference::CurvePoint sum = reference::Infinity(), image = p;
        // image is phi^i(P) at digit i. The reference multiplies by an unsigned number, so the
        // digit's sign is applied to the point afterwards.
        for (int32_t digit : digits) {
            const reference::CurvePoint term =
                reference::Multiple(image, NumFromU64(static_cast<uint64_t>(std::abs(digit))));
            sum = reference::Sum(sum, digit < 0 ? reference::Negative(term) : term);
            image = ReferenceFrobenius(image);
        }
        // The right side uses all of r, since n need not be a multiple of this point's order and r
        // mod n could give another point.
        EXPECT_EQ(sum, reference::Multiple(p, ToBigNumber(r))) << p;
    }
}

}  // namespace
}  // namespace vorncrypt
