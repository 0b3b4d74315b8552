// What element.h does outside the arithmetic: the two forms of an element,
// the comparisons, the trace, and the change of basis to and from the
// tower form, each held to the reference or to the definitions.
#include "field/element.h"

#include <gtest/gtest.h>

#include "bit_serial.h"
#include "forms.h"
#include "reference/bignum.h"
#include "reference/field.h"
#include "reference/field_tables.h"
#include "reference/records.h"

namespace vorncrypt {
namespace {

using TowerForm = WithFieldTables;

constexpr int kElementRounds = 2000;
constexpr int kTowerBits = 15 * 17;

Uint256 TowerBit(int i) {
    Uint256 a{};
    a.limb[i / 32] = 1u << (i % 32);
    return a;
}

Uint256 RandomTower(std::mt19937_64& random) {
    return ToUint256(RandomNumBits(random, kTowerBits));
}

TEST(FieldForms, CanonicalClearsBit255AndKeepsTheElement) {
    std::mt19937_64 random(1);
    for (int i = 0; i < kElementRounds; ++i) {
        const FieldElement a = RandomElement(random);
        EXPECT_TRUE(BitForBit(FieldCanonical(a), a)) << ::testing::PrintToString(a);
        EXPECT_TRUE(BitForBit(FieldCanonical(OtherForm(a)), a)) << ::testing::PrintToString(a);
    }
    const FieldElement all_ones{{~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}}};
    const FieldElement folded = FieldCanonical(all_ones);
    EXPECT_EQ(folded.w[3] >> 63, 0u);
    EXPECT_TRUE(BitForBit(folded, OtherForm(all_ones)));
    // z^255 alone is z^52 + 1.
    EXPECT_TRUE(BitForBit(FieldCanonical(Monomial(255)), BitwiseSum(Monomial(52), Monomial(0))));
}

TEST(FieldForms, MasksTellElementsNotForms) {
    const FieldElement zero{};
    EXPECT_EQ(FieldMaskIfZero(zero), 0xFFFFFFFFu);
    EXPECT_EQ(FieldMaskIfZero(OtherForm(zero)), 0xFFFFFFFFu);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(FieldMaskIfZero(Monomial(i)), 0u) << "z^" << i;
        EXPECT_EQ(FieldMaskIfZero(OtherForm(Monomial(i))), 0u) << "z^" << i;
    }
    EXPECT_EQ(FieldMaskIfZero(BitwiseSum(Monomial(52), Monomial(0))), 0u);
    EXPECT_EQ(FieldMaskIfZero(BitwiseSum(Monomial(255), Monomial(52))), 0u);  // 1
    EXPECT_EQ(FieldMaskIfZero(BitwiseSum(Monomial(255), Monomial(0))), 0u);   // z^52

    std::mt19937_64 random(2);
    for (int round = 0; round < 200; ++round) {
        const FieldElement a = RandomElement(random);
        EXPECT_EQ(FieldMaskIfEqual(a, a), 0xFFFFFFFFu);
        EXPECT_EQ(FieldMaskIfEqual(a, OtherForm(a)), 0xFFFFFFFFu);
        EXPECT_EQ(FieldMaskIfEqual(OtherForm(a), a), 0xFFFFFFFFu);
        for (int i = 0; i < 256; ++i) {
            const FieldElement b = BitwiseSum(a, Monomial(i));
            ASSERT_EQ(FieldMaskIfEqual(a, b), 0u) << "z^" << i;
            ASSERT_EQ(FieldMaskIfEqual(OtherForm(b), a), 0u) << "z^" << i;
        }
    }
}

// The reference reads the trace off the low bit of the constant
// coefficient; the definition sums the conjugates.
TEST_F(TowerForm, TraceMatchesTheReferenceAndTheDefinition) {
    std::mt19937_64 random(3);
    for (int i = 0; i < kElementRounds; ++i) {
        const reference::FieldElement e = RandomElem(random);
        const FieldElement a = FromReference(e);
        const uint32_t expected = static_cast<uint32_t>(reference::FieldLowBit(e));
        ASSERT_EQ(FieldTrace(a), expected) << e;
        ASSERT_EQ(FieldTrace(OtherForm(a)), expected) << e;
    }
    for (int i = 0; i < kTowerBits; ++i) {
        EXPECT_EQ(FieldTrace(FieldFromTower(TowerBit(i))), i == 0 ? 1u : 0u) << "tower bit " << i;
    }
    const FieldElement one{{1, 0, 0, 0}};
    for (int i = 0; i < 256; ++i) {
        const FieldElement trace = BitSerialTrace(Monomial(i));
        ASSERT_TRUE(BitForBit(trace, FieldElement{}) || BitForBit(trace, one)) << "z^" << i;
        EXPECT_EQ(FieldTrace(Monomial(i)), trace.w[0]) << "z^" << i;
    }
}

// Tower bit 15 j + i is a^i t^j, so every row of the change of basis
// follows from the images A of a and T of t, which must be roots of
// a^15 + a + 1 and t^17 + t^3 + 1.
TEST_F(TowerForm, EveryTowerBitIsAPowerProductOfTheGenerators) {
    const FieldElement one{{1, 0, 0, 0}};
    const FieldElement a = FieldFromTower(TowerBit(1));
    const FieldElement t = FieldFromTower(TowerBit(15));
    EXPECT_TRUE(SameElement(BitwiseSum(BitwiseSum(BitSerialPower(a, 15), a), one), FieldElement{}));
    EXPECT_TRUE(SameElement(
        BitwiseSum(BitwiseSum(BitSerialPower(t, 17), BitSerialPower(t, 3)), one), FieldElement{}));
    FieldElement t_power = one;
    for (int j = 0; j < 17; ++j) {
        FieldElement expected = t_power;
        for (int i = 0; i < 15; ++i) {
            const int bit = 15 * j + i;
            EXPECT_TRUE(SameElement(FieldFromTower(TowerBit(bit)), expected))
                << "tower bit " << bit;
            EXPECT_EQ(FieldToTower(FieldFromTower(TowerBit(bit))), TowerBit(bit));
            expected = BitSerialProduct(expected, a);
        }
        t_power = BitSerialProduct(t_power, t);
    }
}

// Trinomial bit i is z^i, so its tower form is the i-th power of the tower
// form of z. At i = 255 that says the tower form of z is a root of
// z^255 + z^52 + 1, as z^255 stands for z^52 + 1.
TEST_F(TowerForm, EveryTrinomialBitIsAPowerOfZ) {
    const reference::FieldElement z = ToReference(Monomial(1));
    reference::FieldElement power = Elem({1});
    for (int i = 0; i < 256; ++i) {
        BigNumber expected;
        reference::FieldToNumber(power, expected);
        EXPECT_EQ(FieldToTower(Monomial(i)), ToUint256(expected)) << "z^" << i;
        EXPECT_TRUE(SameElement(FieldFromTower(FieldToTower(Monomial(i))), Monomial(i))) << i;
        reference::FieldElement next;
        reference::FieldMultiply(next, power, z);
        power = next;
    }
}

TEST_F(TowerForm, ConversionsAreInverseAndLinearOnRandomValues) {
    std::mt19937_64 random(4);
    for (int i = 0; i < kElementRounds; ++i) {
        const Uint256 x = RandomTower(random), y = RandomTower(random);
        ASSERT_EQ(FieldToTower(FieldFromTower(x)), x);
        Uint256 sum;
        for (int k = 0; k < kUint256Limbs; ++k) sum.limb[k] = x.limb[k] ^ y.limb[k];
        ASSERT_TRUE(
            SameElement(FieldFromTower(sum), BitwiseSum(FieldFromTower(x), FieldFromTower(y))));

        const FieldElement a = RandomElement(random);
        const Uint256 tower = FieldToTower(EitherForm(random, a));
        ASSERT_EQ(tower.limb[kUint256Limbs - 1] >> 31, 0u) << "not below 2^255";
        ASSERT_EQ(tower, FieldToTower(a));
        ASSERT_TRUE(SameElement(FieldFromTower(tower), a));
    }
}

TEST_F(TowerForm, CoefficientsAreTheFifteenBitGroups) {
    std::mt19937_64 random(5);
    for (int round = 0; round < 200; ++round) {
        uint16_t coefficients[17];
        reference::FieldElement e{};
        e.word[0] = 17;
        for (int j = 0; j < 17; ++j) {
            const uint64_t draw = random();
            coefficients[j] = static_cast<uint16_t>(draw % 4 == 0 ? 0x7FFF : draw & 0x7FFF);
            e.word[j + 1] = coefficients[j];
        }
        while (e.word[0] > 0 && e.word[e.word[0]] == 0) --e.word[0];
        ASSERT_TRUE(SameElement(FieldFromTowerCoefficients(coefficients), FromReference(e)));
    }
}

}  // namespace
}  // namespace vorncrypt
