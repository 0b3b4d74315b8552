#include "forms.h"

#include <iomanip>
#include <memory>
#include <sstream>

#include "reference/bignum.h"

namespace vorncrypt {
namespace {

constexpr uint64_t kTopBit = uint64_t{1} << 63;

std::string Hex(const uint64_t (&w)[4]) {
    std::ostringstream text;
    text << std::hex << std::setfill('0');
    // setw holds for one output only, so it is set again for each word.
    for (int k = 3; k >= 0; --k) text << std::setw(16) << w[k] << (k > 0 ? "_" : "");
    return text.str();
}

}  // namespace

// word[0] holds the count and the digits start at word[1], lowest first.
Uint256 ToUint256(const BigNumber& n) { return Uint256FromWords(n.word + 1, n.word[0]); }

BigNumber ToBigNumber(const Uint256& a) {
    uint16_t words[16];
    Uint256ToWords(words, a);
    BigNumber n{};
    for (int i = 0; i < 16; ++i) n.word[i + 1] = words[i];
    n.word[0] = 16;
    reference::NumNormalise(n);
    return n;
}

// The tower form's bits 15 j .. 15 j + 14 hold the coefficient of t^j, and
// the change of basis is linear: FieldFromTower's images of every value of
// each coefficient's low byte and high seven bits, summed from its images
// of single bits once, give an element in 34 lookups, where the library's
// masked pass takes 255 rows. The tests convert millions of elements.
FieldElement FromReference(const reference::FieldElement& e) {
    constexpr int kCoefficients = reference::kFieldDegree;
    struct Images {
        FieldElement low[kCoefficients][256];
        FieldElement high[kCoefficients][128];
    };
    static const std::unique_ptr<const Images> images = [] {
        auto made = std::make_unique<Images>();
        const auto fill = [](FieldElement* table, int values, int first_bit) {
            table[0] = FieldElement{};
            for (int v = 1; v < values; ++v) {
                const int lowest = v & -v;
                if (v == lowest) {
                    const int bit = first_bit + __builtin_ctz(static_cast<unsigned>(v));
                    Uint256 tower{};
                    tower.limb[bit / 32] = 1u << (bit % 32);
                    table[v] = FieldFromTower(tower);
                } else {
                    table[v] = BitwiseSum(table[v - lowest], table[lowest]);
                }
            }
        };
        for (int j = 0; j < kCoefficients; ++j) {
            fill(made->low[j], 256, 15 * j);
            fill(made->high[j], 128, 15 * j + 8);
        }
        return made;
    }();
    FieldElement r{};
    for (int j = 0; j < reference::FieldCount(e); ++j) {
        const uint16_t c = e.word[j + 1];
        r = BitwiseSum(r, BitwiseSum(images->low[j][c & 0xFF], images->high[j][(c >> 8) & 0x7F]));
    }
    return r;
}

reference::FieldElement ToReference(const FieldElement& a) {
    reference::FieldElement e{};
    reference::NumberToField(e, ToBigNumber(FieldToTower(a)));
    return e;
}

FieldElement Monomial(int i) {
    FieldElement a{};
    // i runs from 0 to 255; Monomial(255) sets the top bit of w[3], the unreduced form of z^52 +
    // 1.
    a.w[i / 64] = uint64_t{1} << (i % 64);
    return a;
}

FieldElement OtherForm(const FieldElement& a) {
    FieldElement r = a;
    // Adds the modulus, which is zero in the field: zero becomes z^255 + z^52 + 1, and a second
    // call brings it back.
    r.w[3] ^= kTopBit;
    r.w[0] ^= (uint64_t{1} << kFieldMiddleTerm) | 1;
    return r;
}

FieldElement RandomElement(std::mt19937_64& random) {
    FieldElement a;
    for (uint64_t& word : a.w) word = random();
    a.w[3] &= ~kTopBit;
    return a;
}

FieldElement EitherForm(std::mt19937_64& random, const FieldElement& a) {
    return random() & 1 ? OtherForm(a) : a;
}

// Does not reduce: bit 255 stays set when just one operand has it.
FieldElement BitwiseSum(const FieldElement& a, const FieldElement& b) {
    FieldElement r;
    for (int k = 0; k < 4; ++k) r.w[k] = a.w[k] ^ b.w[k];
    return r;
}

bool BitForBit(const FieldElement& a, const FieldElement& b) {
    for (int k = 0; k < 4; ++k) {
        if (a.w[k] != b.w[k]) return false;
    }
    return true;
}

::testing::AssertionResult SameElement(const FieldElement& actual, const FieldElement& expected) {
    // Reduces both sides first, so either form matches; a failure prints the words as they were
    // passed.
    const FieldElement x = FieldCanonical(actual), y = FieldCanonical(expected);
    for (int k = 0; k < 4; ++k) {
        if (x.w[k] != y.w[k]) {
            return ::testing::AssertionFailure()
                   << Hex(actual.w) << " is not the element " << Hex(expected.w);
        }
    }
    return ::testing::AssertionSuccess();
}

void PrintTo(const FieldElement& a, std::ostream* out) { *out << Hex(a.w); }

}  // namespace vorncrypt
