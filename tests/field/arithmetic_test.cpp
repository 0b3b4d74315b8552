// Both field arithmetics, held to the reference's tower field through the
// conversions, to the bit-serial product and to the field laws, with every
// input drawn in either form; and the two against each other.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bit_serial.h"
#include "forms.h"
#include "reference/field.h"
#include "reference/field_tables.h"
#include "reference/records.h"
#include "stored_arithmetic.h"

namespace vorncrypt {
namespace {

// Runs one set of checks over several implementations, each reached through a StoredArithmetic
// that takes and returns stored elements. A typical check draws an operand, may switch it to its
// other form, applies the operation and compares the result with the reference or with
// BitSerialProduct. SameElement accepts either form of an element, while BitForBit is used where
// the stored words themselves must agree. The suite setup builds the reference's tables before the
// first draw. The second suite measures the later entries of kArithmetics against the portable
// one, so the portable one must stay first.
constexpr int kRounds = 2000;
const FieldElement kZero{};
// Bit 0 of word 0 is the coefficient of z^0, so the words run from the lowest powers to the
// highest.
const FieldElement kOne{{1, 0, 0, 0}};

// Operands at the edges of the words and of the reduction, in both forms.
std::vector<FieldElement> ExtremeOperands() {
    const uint64_t ones = ~uint64_t{0};
    // With all four words full, bit 255 is set and the value still needs reducing; with the top
    // word shifted right once it ends at bit 254 and is already reduced.
    std::vector<FieldElement> operands = {
        kZero,
        kOne,
        Monomial(52),
        Monomial(53),
        Monomial(202),
        Monomial(203),
        Monomial(254),
        Monomial(255),
        FieldElement{{ones, ones, ones, ones}},
        FieldElement{{ones, ones, ones, ones >> 1}},
        FieldElement{
            {0x5555555555555555u, 0x5555555555555555u, 0x5555555555555555u, 0x5555555555555555u}},
        FieldElement{
            {0xAAAAAAAAAAAAAAAAu, 0xAAAAAAAAAAAAAAAAu, 0xAAAAAAAAAAAAAAAAu, 0xAAAAAAAAAAAAAAAAu}},
        FieldElement{
            {0x00000000FFFFFFFFu, 0xFFFFFFFF00000000u, 0x00000000FFFFFFFFu, 0xFFFFFFFF00000000u}},
    };
    // One full word among empty ones shows that word's part of a product by itself; k = 1, for
    // example, sets bits 64 to 127.
    for (int k = 0; k < 4; ++k) {
        FieldElement word{};
        word.w[k] = ones;
        operands.push_back(word);
    }
    // The size is taken before the loop because each push_back grows the vector; testing against
    // operands.size() would never end. The 17 operands become 34.
    const size_t count = operands.size();
    for (size_t i = 0; i < count; ++i) operands.push_back(OtherForm(operands[i]));
    return operands;
}

// The portable arithmetic first, then those on this processor's own
// instructions.
const StoredArithmetic* const kArithmetics[] = {
    &kPortableArithmetic,
#ifdef VORNCRYPT_HAVE_CLMUL
    &kClmulArithmetic,
#endif
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
    &kAvx512Arithmetic,
#endif
#ifdef VORNCRYPT_HAVE_PMULL
    &kPmullArithmetic,
#endif
};

// GoogleTest builds the test's name from this, so the names must be unique and hold only letters,
// digits and underscores.
std::string ArithmeticName(const ::testing::TestParamInfo<const StoredArithmetic*>& info) {
    return info.param->name;
}

// GoogleTest makes a new fixture object for each test, so random_ starts from the same seed each
// time and a failure repeats with the same operands, whichever tests ran before.
class FieldArithmetic : public ::testing::TestWithParam<const StoredArithmetic*> {
protected:
    static void SetUpTestSuite() { reference::BuildFieldTables(); }
    void SetUp() override {
        // A null result means the arithmetic can run here. Otherwise the string becomes the reason
        // for the skip, and skipping in SetUp keeps the test body, with its unsupported
        // instructions, from being entered.
        if (const char* missing = A().missing()) GTEST_SKIP() << missing;
    }

    // GetParam is valid only while a parameterized test exists, so this must not be called from
    // SetUpTestSuite.
    static const StoredArithmetic& A() { return *GetParam(); }

    // A reference element and the library's, in either form.
    std::pair<reference::FieldElement, FieldElement> Draw() {
        // Both halves of the pair stand for the same element, so a test can apply an operation to
        // each and compare the results after conversion.
        const reference::FieldElement e = RandomElem(random_);
        return {e, EitherForm(random_, FromReference(e))};
    }
    FieldElement DrawElement() { return EitherForm(random_, RandomElement(random_)); }

    std::mt19937_64 random_{0x5eed};
};

// A product in the tower, converted, is the product of the converted
// elements; so for squares and sums.
TEST_P(FieldArithmetic, MatchesTheTowerField) {
    for (int i = 0; i < kRounds; ++i) {
        const auto [p, a] = Draw();
        const auto [q, b] = Draw();
        // The operands may come in different forms, so even a correct sum can differ in its bits
        // from the converted one; hence the comparison by element.
        reference::FieldElement product, square, sum;
        reference::FieldMultiply(product, p, q);
        reference::FieldSquare(square, p);
        reference::FieldAdd(sum, p, q);
        ASSERT_TRUE(SameElement(A().multiply(a, b), FromReference(product))) << p << " * " << q;
        ASSERT_TRUE(SameElement(A().square(a), FromReference(square))) << p << "^2";
        ASSERT_TRUE(SameElement(A().add(a, b), FromReference(sum))) << p << " + " << q;
    }
}

// Multiplication is linear in each operand over GF(2), so single-bit operands isolate each partial
// product. The 65536 pairs reach degrees 0 to 510, and so each power that reduction may have to
// fold. Index 255 is included because a stored element may have that bit set.
TEST_P(FieldArithmetic, MultipliesEveryPairOfBasisBits) {
    for (int i = 0; i < 256; ++i) {
        // Squaring is a separate operation of the arithmetic, so the products below would not
        // exercise it.
        ASSERT_TRUE(
            SameElement(A().square(Monomial(i)), BitSerialProduct(Monomial(i), Monomial(i))))
            << "(z^" << i << ")^2";
        for (int j = 0; j < 256; ++j) {
            ASSERT_TRUE(SameElement(A().multiply(Monomial(i), Monomial(j)),
                                    BitSerialProduct(Monomial(i), Monomial(j))))
                << "z^" << i << " z^" << j;
        }
    }
}

TEST_P(FieldArithmetic, MultipliesExtremeAndDenseOperands) {
    const std::vector<FieldElement> extremes = ExtremeOperands();
    for (const FieldElement& a : extremes) {
        ASSERT_TRUE(SameElement(A().square(a), BitSerialProduct(a, a)))
            << ::testing::PrintToString(a);
        for (const FieldElement& b : extremes) {
            ASSERT_TRUE(SameElement(A().multiply(a, b), BitSerialProduct(a, b)))
                << ::testing::PrintToString(a) << " * " << ::testing::PrintToString(b);
        }
    }
    // Random operands have about half their bits set and mix many partial products at once, which
    // the regular patterns above do not.
    for (int i = 0; i < kRounds; ++i) {
        const FieldElement a = DrawElement(), b = DrawElement();
        ASSERT_TRUE(SameElement(A().multiply(a, b), BitSerialProduct(a, b)))
            << ::testing::PrintToString(a) << " * " << ::testing::PrintToString(b);
        ASSERT_TRUE(SameElement(A().square(a), BitSerialProduct(a, a)))
            << ::testing::PrintToString(a);
    }
}

// Products worked together, in every shape the field offers, are each the
// product of its own lane: distinct operands in every lane, so a lane
// taken for another shows.
TEST_P(FieldArithmetic, MultipliesTogetherLaneByLane) {
    const std::vector<FieldElement> extremes = ExtremeOperands();
    for (int n = 1; n <= 4; ++n) {
        // The last squares lanes of the n are squares. With n = 3 and squares = 1, lanes 0 and 1
        // are general products and lane 2 is a square. Counting from 0 to n gives 2 + 3 + 4 + 5 =
        // 14 shapes in all.
        for (int squares = 0; squares <= n; ++squares) {
            for (int i = 0; i < kRounds / 10; ++i) {
                FieldElement a[4], b[4], r[4];
                for (int lane = 0; lane < n; ++lane) {
                    // Even rounds walk through the extremes, neighbouring lanes taking
                    // neighbouring entries and wrapping at the end; odd rounds draw at random.
                    a[lane] = i % 2 ? DrawElement() : extremes[(i + lane) % extremes.size()];
                    // A lane announced as a square must have equal operands, since the arithmetic
                    // may then read only one of them.
                    b[lane] = lane >= n - squares ? a[lane] : DrawElement();
                }
                A().multiply_together(r, a, b, n, squares);
                for (int lane = 0; lane < n; ++lane) {
                    ASSERT_TRUE(SameElement(r[lane], BitSerialProduct(a[lane], b[lane])))
                        << "lane " << lane << " of " << n << " with " << squares << " squares";
                }
            }
        }
    }
}

// Lanes multiplied at once, in every shape: each used lane holds its own
// product and the others stay as they were; lanes picked and selected come
// from where they should.
TEST_P(FieldArithmetic, WorksLanesOfAQuad) {
    for (int shape = 0; shape < kLaneShapes; ++shape) {
        for (int i = 0; i < kRounds / 40; ++i) {
            FieldElement a[4], b[4], r[4], before[4];
            int kind[4];
            // The shape is read as base-3 digits, lane 0 the lowest: 0 leaves the lane alone, 1
            // multiplies, 2 squares. Shape 5 = 2 + 1 * 3 therefore squares lane 0, multiplies lane
            // 1 and leaves lanes 2 and 3.
            for (int lane = 0, rest = shape; lane < 4; ++lane, rest /= 3) {
                kind[lane] = rest % 3;
                a[lane] = DrawElement();
                b[lane] = kind[lane] == 2 ? a[lane] : DrawElement();
                // The results start with known random contents, and unused lanes get real operands
                // too, so a product written to an unused lane shows up as a change.
                r[lane] = before[lane] = DrawElement();
            }
            A().multiply_lanes(r, a, b, shape);
            for (int lane = 0; lane < 4; ++lane) {
                const FieldElement expected =
                    kind[lane] == 0 ? before[lane] : BitSerialProduct(a[lane], b[lane]);
                ASSERT_TRUE(SameElement(r[lane], expected))
                    << "lane " << lane << " of shape " << shape;
            }
        }
    }
    FieldElement a[4], b[4], r[4];
    for (int lane = 0; lane < 4; ++lane) {
        a[lane] = DrawElement();
        b[lane] = DrawElement();
    }
    // The eight elements of a followed by b form a ring, and k is where a window of four begins.
    // For k = 6 the lanes come from 6, 7, 0 and 1, that is b[2], b[3], a[0] and a[1].
    for (int k = 0; k < 8; ++k) {
        A().pick(r, a, b, k);
        for (int lane = 0; lane < 4; ++lane) {
            const int from = (k + lane) % 8;
            ASSERT_TRUE(SameElement(r[lane], from < 4 ? a[from] : b[from - 4]))
                << "lane " << lane << " picking from " << from;
        }
    }
    // The mask is all ones to take a and all zeros to take b; no other value is exercised.
    for (const uint32_t mask : {0u, ~0u}) {
        A().select_lanes(r, mask, a, b);
        for (int lane = 0; lane < 4; ++lane) {
            ASSERT_TRUE(SameElement(r[lane], mask ? a[lane] : b[lane])) << "lane " << lane;
        }
    }
}

TEST_P(FieldArithmetic, ObeysTheFieldLaws) {
    const StoredArithmetic& f = A();
    for (int i = 0; i < kRounds; ++i) {
        const FieldElement a = DrawElement(), b = DrawElement(), c = DrawElement();
        ASSERT_TRUE(SameElement(f.multiply(a, b), f.multiply(b, a)));
        ASSERT_TRUE(SameElement(f.multiply(f.multiply(a, b), c), f.multiply(a, f.multiply(b, c))));
        ASSERT_TRUE(
            SameElement(f.multiply(a, f.add(b, c)), f.add(f.multiply(a, b), f.multiply(a, c))));
        // In characteristic 2 the cross term 2ab vanishes, so squaring distributes over addition.
        ASSERT_TRUE(SameElement(f.square(f.add(a, b)), f.add(f.square(a), f.square(b))));
        ASSERT_TRUE(SameElement(f.square(a), f.multiply(a, a)));
        ASSERT_TRUE(SameElement(f.multiply(a, kOne), a));
        // The other form of zero has nonzero bits, so a multiplication that failed to reduce them
        // would be caught here.
        ASSERT_TRUE(SameElement(f.multiply(a, OtherForm(kZero)), kZero));
        ASSERT_TRUE(SameElement(f.add(a, OtherForm(a)), kZero));
    }
}

// Comparing bits fixes more than the value: loading, storing and selecting must keep the form they
// were given, and addition must be a plain exclusive or with no reduction.
TEST_P(FieldArithmetic, LoadsStoresAndSelectsBitForBit) {
    EXPECT_TRUE(BitForBit(A().zero(), kZero));
    EXPECT_TRUE(BitForBit(A().one(), kOne));
    for (int i = 0; i < kRounds; ++i) {
        const FieldElement a = DrawElement(), b = DrawElement();
        ASSERT_TRUE(BitForBit(A().load_and_store(a), a));
        ASSERT_TRUE(BitForBit(A().select(0xFFFFFFFFu, a, b), a));
        ASSERT_TRUE(BitForBit(A().select(0, a, b), b));
        ASSERT_TRUE(BitForBit(A().add(a, b), BitwiseSum(a, b)));
    }
}

// Zero has no inverse, and the arithmetic must answer zero for it in either form. The answer may
// itself come in either form, so it is made canonical before its bits are compared.
TEST_P(FieldArithmetic, InvertsAsTheTowerDoes) {
    EXPECT_TRUE(BitForBit(FieldCanonical(A().invert(kZero)), kZero));
    EXPECT_TRUE(BitForBit(FieldCanonical(A().invert(OtherForm(kZero))), kZero));
    EXPECT_TRUE(SameElement(A().invert(kOne), kOne));
    EXPECT_TRUE(SameElement(A().invert(OtherForm(kOne)), kOne));
    for (int i = 0; i < kRounds / 4; ++i) {
        const reference::FieldElement p = RandomNonZeroElem(random_);
        const FieldElement a = EitherForm(random_, FromReference(p));
        reference::FieldElement inverse;
        // The reference returns 0 when it has found an inverse, which is why p is drawn nonzero.
        ASSERT_EQ(reference::FieldInvert(inverse, p), 0);
        const FieldElement actual = A().invert(a);
        ASSERT_TRUE(SameElement(actual, FromReference(inverse))) << "1/" << p;
        // This check needs no reference inverse: it holds only if the result really undoes a.
        ASSERT_TRUE(SameElement(A().multiply(actual, a), kOne)) << p;
    }
}

TEST_P(FieldArithmetic, SquaresRepeatedlyAsTheTowerDoes) {
    // The counts sit around 16, 128 and 255. A count of 0 must return the element itself, 256
    // equals a single squaring, and 510 is two full turns.
    for (int n : {0, 1, 2, 3, 15, 16, 127, 128, 254, 255, 256, 510}) {
        for (int i = 0; i < 20; ++i) {
            const auto [p, a] = Draw();
            reference::FieldElement power = p;
            // The reference squares one step at a time, so it shares no shortcut with
            // square_times.
            for (int j = 0; j < n; ++j) reference::FieldSquare(power, power);
            ASSERT_TRUE(SameElement(A().square_times(a, n), FromReference(power)))
                << p << " ^ 2^" << n;
        }
    }
    // Squaring has order 255.
    const FieldElement a = DrawElement();
    EXPECT_TRUE(SameElement(A().square_times(a, 255), a));
}

// x^(2^15) fixes the subfield GF(2^15), the constant coefficients of the
// tower, and has order 17.
TEST_P(FieldArithmetic, FrobeniusIsTheSubfieldsPower) {
    for (int i = 0; i < kRounds / 10; ++i) {
        const auto [p, a] = Draw();
        reference::FieldElement power = p;
        for (int j = 0; j < 15; ++j) reference::FieldSquare(power, power);
        FieldElement orbit = A().frobenius(a);
        ASSERT_TRUE(SameElement(orbit, FromReference(power))) << p;
        // The orbit already holds one application, so 16 more make 17, or 15 * 17 = 255 squarings,
        // which bring back the element.
        for (int j = 1; j < 17; ++j) orbit = A().frobenius(orbit);
        ASSERT_TRUE(SameElement(orbit, a)) << p;
    }
    // The constants fit in 15 bits, up to the largest, 0x7FFF, and each is tried in both forms.
    for (uint16_t c : {0, 1, 2, 0x4000, 0x7FFE, 0x7FFF, 0x1234}) {
        const FieldElement a = FromReference(Elem({c}));
        EXPECT_TRUE(SameElement(A().frobenius(a), a)) << c;
        EXPECT_TRUE(SameElement(A().frobenius(OtherForm(a)), a)) << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Field, FieldArithmetic, ::testing::ValuesIn(kArithmetics), ArithmeticName);

// Each arithmetic of this processor's own instructions against the portable
// one, on random operands in either form.
class ProcessorArithmetic : public ::testing::TestWithParam<const StoredArithmetic*> {};

TEST_P(ProcessorArithmetic, AgreesWithThePortableOneOnEveryOperation) {
    // This suite has no SetUp of its own, so the test must skip itself before the first operation.
    if (const char* missing = GetParam()->missing()) GTEST_SKIP() << missing;
    const StoredArithmetic &c = *GetParam(), &p = kPortableArithmetic;
    std::mt19937_64 random(7);
    for (int i = 0; i < 20 * kRounds; ++i) {
        const FieldElement a = EitherForm(random, RandomElement(random));
        const FieldElement b = EitherForm(random, RandomElement(random));
        ASSERT_TRUE(SameElement(c.multiply(a, b), p.multiply(a, b)))
            << ::testing::PrintToString(a) << " * " << ::testing::PrintToString(b);
        ASSERT_TRUE(SameElement(c.square(a), p.square(a))) << ::testing::PrintToString(a);
        // Inversion and frobenius are sampled: of the 40000 rounds, every 80th runs them, 500 in
        // all.
        if (i % 80 == 0) {
            ASSERT_TRUE(SameElement(c.invert(a), p.invert(a))) << ::testing::PrintToString(a);
            ASSERT_TRUE(SameElement(c.frobenius(a), p.frobenius(a))) << ::testing::PrintToString(a);
        }
    }
}

// Processors with neither instruction have no such arithmetic.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ProcessorArithmetic);
// Starting one past the beginning leaves out the portable arithmetic, which would only be compared
// with itself.
INSTANTIATE_TEST_SUITE_P(Field, ProcessorArithmetic,
                         ::testing::ValuesIn(kArithmetics + 1, std::end(kArithmetics)),
                         ArithmeticName);

}  // namespace
}  // namespace vorncrypt
