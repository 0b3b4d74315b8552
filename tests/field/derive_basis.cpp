// Derives the change of basis between the tower form, in which field
// elements cross the library's boundary, and the trinomial basis its
// arithmetic works in, and prints it as the C++ source the library
// compiles:
//
//   1. z^255 + z^52 + 1 is irreducible over GF(2) (checked by Rabin's
//      test), so GF(2)[z]/(z^255 + z^52 + 1) is a field of 2^255 elements.
//   2. The tower's a is sent to the least root (as a 256-bit integer) of
//      a^15 + a + 1 in it, and t to the least root of t^17 + t^3 + 1. The
//      roots lie in the subfields of 2^15 and 2^17 elements; the search
//      walks the powers of the norm of z into each subfield. Tower bit
//      15 j + i, the coefficient of a^i t^j, maps to a^i t^j.
//   3. The other direction is the inverse matrix. The trace of z^i is bit 0
//      of its tower form, where the trace is the low bit of the constant
//      coefficient.
//
// The tool checks that the map is an isomorphism: products in the tower,
// by the reference arithmetic, map to products in the trinomial basis.
#include <cstdio>
#include <random>

#include "field/portable.h"
#include "reference/bignum.h"
#include "reference/field.h"

namespace {

using vorncrypt::FieldElement;
using vorncrypt::PortableField;
using Element = PortableField::Element;

constexpr int kBits = 255;
constexpr int kMiddle = vorncrypt::kFieldMiddleTerm;

// --- Polynomials over GF(2) of degree below 256, for Rabin's test.

struct Poly {
    uint64_t w[4];
};

int Degree(const Poly& p) {
    for (int i = 255; i >= 0; --i) {
        if ((p.w[i / 64] >> (i % 64)) & 1) return i;
    }
    return -1;
}

Poly ShiftedLeft(const Poly& p, int s) {
    Poly r{};
    for (int i = 0; i + s < 256; ++i) {
        if ((p.w[i / 64] >> (i % 64)) & 1) r.w[(i + s) / 64] |= uint64_t{1} << ((i + s) % 64);
    }
    return r;
}

Poly Gcd(Poly a, Poly b) {
    while (Degree(b) >= 0) {
        while (Degree(a) >= Degree(b)) {
            const Poly shifted = ShiftedLeft(b, Degree(a) - Degree(b));
            for (int k = 0; k < 4; ++k) a.w[k] ^= shifted.w[k];
        }
        const Poly t = a;
        a = b;
        b = t;
    }
    return a;
}

FieldElement Canonical(const FieldElement& a) {
    FieldElement r = a;
    if (r.w[3] >> 63) {
        r.w[3] &= ~(uint64_t{1} << 63);
        r.w[0] ^= (uint64_t{1} << kMiddle) | 1;
    }
    return r;
}

bool Equal(const FieldElement& a, const FieldElement& b) {
    const FieldElement x = Canonical(a), y = Canonical(b);
    for (int k = 0; k < 4; ++k) {
        if (x.w[k] != y.w[k]) return false;
    }
    return true;
}

bool Less(const FieldElement& a, const FieldElement& b) {
    const FieldElement x = Canonical(a), y = Canonical(b);
    for (int k = 3; k >= 0; --k) {
        if (x.w[k] != y.w[k]) return x.w[k] < y.w[k];
    }
    return false;
}

Element SquareTimes(Element a, int n) {
    for (int i = 0; i < n; ++i) a = PortableField::Square(a);
    return a;
}

Element Z() { return Element{{2, 0, 0, 0}}; }

// Rabin: f of degree 255 is irreducible when z^(2^255) = z mod f and
// gcd(z^(2^(255/p)) - z, f) = 1 for the primes p = 3, 5, 17 of 255.
bool TrinomialIsIrreducible() {
    if (!Equal(SquareTimes(Z(), 255), Z())) return false;
    const Poly f{{(uint64_t{1} << kMiddle) | 1, 0, 0, uint64_t{1} << 63}};
    for (int p : {3, 5, 17}) {
        const Element x = Canonical(PortableField::Add(SquareTimes(Z(), 255 / p), Z()));
        if (Degree(Gcd(f, Poly{{x.w[0], x.w[1], x.w[2], x.w[3]}})) != 0) return false;
    }
    return true;
}

// The product of the conjugates z^(2^(step i)), i < count: the norm of
// `base` into the subfield of 2^step elements, when step * count = 255.
Element Norm(const Element& base, int step, int count) {
    Element product = PortableField::One();
    Element conjugate = base;
    for (int i = 0; i < count; ++i) {
        product = PortableField::Multiply(product, conjugate);
        conjugate = SquareTimes(conjugate, step);
    }
    return product;
}

// x^high + x^low + 1.
Element Trinomial(const Element& x, int high, int low) {
    Element power = PortableField::One();
    Element high_power{}, low_power{};
    for (int i = 1; i <= high; ++i) {
        power = PortableField::Multiply(power, x);
        if (i == low) low_power = power;
    }
    high_power = power;
    return PortableField::Add(PortableField::Add(high_power, low_power), PortableField::One());
}

// The least root of x^high + x^low + 1 in the subfield of 2^high elements
// (high prime or with the trinomial primitive, so roots generate it).
bool LeastRoot(Element& root, int high, int low) {
    const int count = kBits / high;
    const uint32_t group = (uint32_t{1} << high) - 1;
    for (uint64_t c = 0; c < 64; ++c) {
        const Element base{{2 ^ c, 0, 0, 0}};
        const Element generator = Norm(base, high, count);
        Element x = generator;
        for (uint32_t j = 1; j <= group; ++j, x = PortableField::Multiply(x, generator)) {
            if (!Equal(Trinomial(x, high, low), Element{})) continue;
            root = Canonical(x);
            Element conjugate = x;
            for (int i = 1; i < high; ++i) {
                conjugate = PortableField::Square(conjugate);
                if (Less(conjugate, root)) root = Canonical(conjugate);
            }
            return true;
        }
    }
    return false;
}

FieldElement Apply(const FieldElement (&rows)[kBits], const uint64_t (&in)[4]) {
    FieldElement out{};
    for (int i = 0; i < kBits; ++i) {
        if (!((in[i / 64] >> (i % 64)) & 1)) continue;
        for (int k = 0; k < 4; ++k) out.w[k] ^= rows[i].w[k];
    }
    return out;
}

void TowerWords(uint64_t (&out)[4], const vorncrypt::reference::FieldElement& e) {
    BigNumber n;
    vorncrypt::reference::FieldToNumber(e, n);
    for (int k = 0; k < 4; ++k) out[k] = 0;
    for (int i = 1; i <= n.word[0]; ++i)
        out[(i - 1) / 4] |= uint64_t{n.word[i]} << (16 * ((i - 1) % 4));
}

// rows[i] := the inverse matrix's row i, by Gauss-Jordan over GF(2).
bool Invert(FieldElement (&inverse)[kBits], const FieldElement (&rows)[kBits]) {
    FieldElement left[kBits];
    for (int i = 0; i < kBits; ++i) {
        left[i] = rows[i];
        inverse[i] = FieldElement{};
        inverse[i].w[i / 64] = uint64_t{1} << (i % 64);
    }
    for (int column = 0; column < kBits; ++column) {
        int pivot = column;
        while (pivot < kBits && !((left[pivot].w[column / 64] >> (column % 64)) & 1)) ++pivot;
        if (pivot == kBits) return false;
        std::swap(left[pivot], left[column]);
        std::swap(inverse[pivot], inverse[column]);
        for (int i = 0; i < kBits; ++i) {
            if (i == column || !((left[i].w[column / 64] >> (column % 64)) & 1)) continue;
            for (int k = 0; k < 4; ++k) {
                left[i].w[k] ^= left[column].w[k];
                inverse[i].w[k] ^= inverse[column].w[k];
            }
        }
    }
    return true;
}

void PrintRows(const char* name, const FieldElement* rows, int count) {
    std::printf("const uint64_t %s[kFieldBits][4] = {\n", name);
    for (int i = 0; i < count; ++i) {
        std::printf("    {0x%016llxu, 0x%016llxu, 0x%016llxu, 0x%016llxu},\n",
                    static_cast<unsigned long long>(rows[i].w[0]),
                    static_cast<unsigned long long>(rows[i].w[1]),
                    static_cast<unsigned long long>(rows[i].w[2]),
                    static_cast<unsigned long long>(rows[i].w[3]));
    }
    std::printf("};\n\n");
}

}  // namespace

int main() {
    vorncrypt::reference::BuildFieldTables();
    if (!TrinomialIsIrreducible()) return 1;
    Element a, t;
    if (!LeastRoot(a, 15, 1) || !LeastRoot(t, 17, 3)) return 1;

    // Tower bit 15 j + i is a^i t^j.
    FieldElement to_trinomial[kBits];
    Element t_power = PortableField::One();
    for (int j = 0; j < 17; ++j, t_power = PortableField::Multiply(t_power, t)) {
        Element a_power = t_power;
        for (int i = 0; i < 15; ++i, a_power = PortableField::Multiply(a_power, a)) {
            to_trinomial[15 * j + i] = Canonical(a_power);
        }
    }
    FieldElement to_tower[kBits];
    if (!Invert(to_tower, to_trinomial)) return 1;

    // Products in the tower map to products in the trinomial basis.
    std::mt19937_64 random(255);
    for (int round = 0; round < 200; ++round) {
        vorncrypt::reference::FieldElement x{}, y{}, product;
        x.word[0] = y.word[0] = 17;
        for (int i = 1; i <= 17; ++i) {
            x.word[i] = static_cast<uint16_t>(1 + random() % 0x7FFF);
            y.word[i] = static_cast<uint16_t>(1 + random() % 0x7FFF);
        }
        vorncrypt::reference::FieldMultiply(product, x, y);
        uint64_t xw[4], yw[4], pw[4];
        TowerWords(xw, x);
        TowerWords(yw, y);
        TowerWords(pw, product);
        const FieldElement mapped =
            PortableField::Multiply(Apply(to_trinomial, xw), Apply(to_trinomial, yw));
        if (!Equal(mapped, Apply(to_trinomial, pw))) return 1;
        const FieldElement back = Apply(to_tower, Canonical(mapped).w);
        for (int k = 0; k < 4; ++k) {
            if (back.w[k] != pw[k]) return 1;
        }
    }

    // Tr(z^i) is bit 0 of z^i's tower form; z^255 = z^52 + 1.
    uint64_t trace[4] = {};
    for (int i = 0; i < kBits; ++i) trace[i / 64] |= (to_tower[i].w[0] & 1) << (i % 64);
    const uint64_t top = ((trace[0] >> kMiddle) ^ trace[0]) & 1;
    trace[3] |= top << 63;

    std::printf(
        "// Generated by tests/field/derive_basis, which states the rule it follows; a\n"
        "// test derives it again and compares. Do not edit.\n"
        "#include \"field/basis_change.h\"\n\n"
        "namespace vorncrypt {\n\n");
    std::printf("// a = 0x%016llx%016llx%016llx%016llx\n", static_cast<unsigned long long>(a.w[3]),
                static_cast<unsigned long long>(a.w[2]), static_cast<unsigned long long>(a.w[1]),
                static_cast<unsigned long long>(a.w[0]));
    std::printf("// t = 0x%016llx%016llx%016llx%016llx\n\n",
                static_cast<unsigned long long>(t.w[3]), static_cast<unsigned long long>(t.w[2]),
                static_cast<unsigned long long>(t.w[1]), static_cast<unsigned long long>(t.w[0]));
    PrintRows("kTowerToTrinomial", to_trinomial, kBits);
    PrintRows("kTrinomialToTower", to_tower, kBits);
    std::printf(
        "const uint64_t kTraceOfBasis[4] = {0x%016llxu, 0x%016llxu, 0x%016llxu, 0x%016llxu};\n\n",
        static_cast<unsigned long long>(trace[0]), static_cast<unsigned long long>(trace[1]),
        static_cast<unsigned long long>(trace[2]), static_cast<unsigned long long>(trace[3]));
    std::printf("}  // namespace vorncrypt\n");
    return 0;
}
