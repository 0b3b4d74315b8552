// Each operation of both curve engines against the reference's affine
// arithmetic: the tables, k G, x(k P), unpacking, the subgroup test and
// s G + r Q, on random points and scalars and at the edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "curve/compress.h"
#include "curve/engine.h"
#include "forms.h"
#include "points_and_scalars.h"
#include "reference/bignum.h"
#include "stored_arithmetic.h"
#include "reference/curve_points.h"
#include "reference/records.h"

namespace vorncrypt {
namespace {

struct NamedEngine {
    const char* name;
    const CurveEngine* engine;
    // The engine's field arithmetic, which knows whether this processor can
    // run it.
    const StoredArithmetic* field;
};

void PrintTo(const NamedEngine& engine, std::ostream* out) { *out << engine.name; }

const NamedEngine kEngines[] = {
    {"portable", &kPortableEngine, &kPortableArithmetic},
#ifdef VORNCRYPT_HAVE_CLMUL
    {"clmul", &kClmulEngine, &kClmulArithmetic},
#endif
#ifdef VORNCRYPT_HAVE_AVX512_CLMUL
    {"avx512", &kAvx512Engine, &kAvx512Arithmetic},
#endif
#ifdef VORNCRYPT_HAVE_PMULL
    {"pmull", &kPmullEngine, &kPmullArithmetic},
#endif
};

// A point of the subgroup with its discrete logarithm.
struct KnownPoint {
    BigNumber log;
    reference::CurvePoint point;
};

Uint256 TowerX(const reference::CurvePoint& p) {
    BigNumber x;
    reference::FieldToNumber(p.x, x);
    return ToUint256(x);
}

Uint256 PackedValue(const reference::CurvePoint& p) { return ToUint256(reference::Packed(p)); }

reference::CurvePoint Combination(const BigNumber& s, const BigNumber& r,
                                  const reference::CurvePoint& q) {
    return reference::Sum(reference::BaseMultiple(s), reference::Multiple(q, r));
}

PointOrbit ReferenceOrbit(const reference::CurvePoint& p) {
    PointOrbit orbit;
    reference::CurvePoint image = p;
    for (AffinePoint& point : orbit.point) {
        point = FromReferencePoint(image);
        image = ReferenceFrobenius(image);
    }
    return orbit;
}

// A row of a table: P, 3 P, 5 P, ...
template <int kCount>
::testing::AssertionResult HoldsOddMultiples(const AffinePoint (&row)[kCount],
                                             const reference::CurvePoint& p) {
    const reference::CurvePoint twice = reference::Doubled(p);
    reference::CurvePoint odd = p;
    for (int e = 0; e < kCount; ++e) {
        ::testing::AssertionResult same = SamePoint(row[e], odd);
        if (!same) return same << " at entry " << e;
        odd = reference::Sum(odd, twice);
    }
    return ::testing::AssertionSuccess();
}

class Engine : public ::testing::TestWithParam<NamedEngine> {
protected:
    static void SetUpTestSuite() {
        reference::BuildFieldTables();
        std::mt19937_64 random(1);
        subgroup_ = new std::vector<KnownPoint>{
            {Num({1}), reference::BasePoint},
            {MinusModN(Num({}), Num({1})), reference::Negative(reference::BasePoint)},
        };
        for (int i = 0; i < 6; ++i) {
            const BigNumber log = RandomScalar(random);
            subgroup_->push_back({log, reference::BaseMultiple(log)});
        }
        small_ = new std::vector<reference::CurvePoint>(SmallPointsWithX());
    }
    static void TearDownTestSuite() {
        delete subgroup_;
        delete small_;
    }

    void SetUp() override {
        if (const char* missing = GetParam().field->missing()) GTEST_SKIP() << missing;
        tables_ = std::make_unique<CurveTables>();
        tables_->engine = GetParam().engine;
        engine().build_tables(*tables_);
    }

    const CurveEngine& engine() const { return *GetParam().engine; }
    const CurveTables& tables() const { return *tables_; }

    // The edge scalars, then random ones.
    std::vector<NamedScalar> Scalars(int random_count) {
        std::vector<NamedScalar> scalars = EdgeScalars();
        for (int i = 0; i < random_count; ++i) {
            scalars.push_back({"random " + std::to_string(i), RandomScalar(random_)});
        }
        return scalars;
    }

    static std::vector<KnownPoint>* subgroup_;
    static std::vector<reference::CurvePoint>* small_;
    std::unique_ptr<CurveTables> tables_;
    std::mt19937_64 random_{2};
};

std::vector<KnownPoint>* Engine::subgroup_ = nullptr;
std::vector<reference::CurvePoint>* Engine::small_ = nullptr;

// Row j of the comb holds (2 e + 1) 2^(5 j) G.
TEST_P(Engine, BuildsTheConstantsAndTheComb) {
    reference::FieldElement b, sqrt_b;
    reference::FieldSetSmall(b, reference::CurveB);
    reference::FieldSqrtSmall(sqrt_b, reference::CurveB);
    EXPECT_TRUE(SameElement(tables().b, FromReference(b)));
    EXPECT_TRUE(SameElement(tables().sqrt_b, FromReference(sqrt_b)));
    EXPECT_TRUE(SamePoint(tables().base, reference::BasePoint));
    reference::CurvePoint row = reference::BasePoint;
    for (int j = 0; j < kCombWindows; ++j) {
        ASSERT_TRUE(HoldsOddMultiples(tables().comb[j], row)) << "row " << j;
        for (int i = 0; i < kCombWindowBits; ++i) row = reference::Doubled(row);
    }
}

// Row i of the orbit's table holds (2 e + 1) phi^i(G); the half-trace of
// z^i is the sum of its powers z^(i 4^j), j = 0 .. 127.
TEST_P(Engine, BuildsTheOrbitsMultiplesAndTheHalfTrace) {
    reference::CurvePoint image = reference::BasePoint;
    for (int i = 0; i < kOrbitSize; ++i) {
        ASSERT_TRUE(HoldsOddMultiples(tables().phi_base[i], image)) << "row " << i;
        image = ReferenceFrobenius(image);
    }
    for (int i = 0; i < 256; ++i) {
        const reference::FieldElement power = ToReference(Monomial(i));
        reference::FieldElement half_trace = power;
        for (int j = 0; j < 127; ++j) {
            reference::FieldSquare(half_trace, half_trace);
            reference::FieldSquare(half_trace, half_trace);
            reference::FieldAdd(half_trace, half_trace, power);
        }
        ASSERT_TRUE(SameElement(tables().half_trace[i], FromReference(half_trace))) << "z^" << i;
    }
}

// The engines run the same formulas on the same field, so they must build
// the same tables, each word as the portable engine has it.
TEST_P(Engine, BuildsThePortableEnginesTablesWordForWord) {
    auto portable = std::make_unique<CurveTables>();
    kPortableEngine.build_tables(*portable);
    const auto bytes = [](const CurveTables& t) {
        const auto* first = reinterpret_cast<const unsigned char*>(&t.b);
        return std::vector<unsigned char>(first, reinterpret_cast<const unsigned char*>(&t + 1));
    };
    const std::vector<unsigned char> mine = bytes(tables()), theirs = bytes(*portable);
    const auto differ = std::mismatch(mine.begin(), mine.end(), theirs.begin());
    EXPECT_TRUE(differ.first == mine.end())
        << "first difference at byte " << (differ.first - mine.begin()) << " of " << mine.size();
}

TEST_P(Engine, BaseMultiplyMatchesTheReference) {
    for (const NamedScalar& scalar : Scalars(30)) {
        const reference::CurvePoint expected = reference::BaseMultiple(scalar.k);
        AffinePoint r;
        engine().base_multiply(r, ToUint256(scalar.k), tables());
        EXPECT_EQ(PackPoint(r), PackedValue(expected)) << scalar.name;
        EXPECT_TRUE(SamePoint(r, expected)) << scalar.name;
    }
}

TEST_P(Engine, LadderMatchesTheReference) {
    for (const KnownPoint& known : *subgroup_) {
        const AffinePoint p = FromReferencePoint(known.point);
        for (const NamedScalar& scalar : Scalars(3)) {
            const Uint256 expected = TowerX(reference::Multiple(known.point, scalar.k));
            FieldElement x;
            engine().ladder(x, ToUint256(scalar.k), p.x, tables());
            EXPECT_EQ(FieldToTower(x), expected) << scalar.name << " * " << known.point;
            engine().ladder(x, ToUint256(scalar.k), OtherForm(p.x), tables());
            EXPECT_EQ(FieldToTower(x), expected) << scalar.name << " * " << known.point;
        }
    }
}

// The kind follows from what the reference unpacks: 0 is O, 1 is
// (0, sqrt b), and any other value is a point or, where the reference
// falls back to O, no point at all.
TEST_P(Engine, UnpackMatchesTheReference) {
    std::vector<Uint256> packed = {Uint256{}, FromHex("1")};
    for (const KnownPoint& known : *subgroup_) {
        packed.push_back(PackedValue(known.point));
        packed.push_back(PackedValue(reference::Negative(known.point)));
    }
    for (size_t i = 0; i < small_->size(); i += 61) packed.push_back(PackedValue((*small_)[i]));
    for (const reference::CurvePoint& p : *small_) {
        // The x with x^3 = b, whose points are (x, 0) and (x, x).
        if (reference::FieldIsZero(p.y) || p.y == p.x) packed.push_back(PackedValue(p));
    }
    for (int i = 0; i < 1000; ++i) packed.push_back(RandomUint256(random_));

    for (const Uint256& value : packed) {
        const reference::CurvePoint expected = reference::Unpacked(ToBigNumber(value));
        Unpacked kind =
            reference::PointIsInfinity(expected) ? Unpacked::kNoPoint : Unpacked::kPoint;
        if (value == Uint256{}) kind = Unpacked::kInfinity;
        if (value == FromHex("1")) kind = Unpacked::kHalfPoint;
        Uint256 tower_x;
        for (int i = 0; i < kUint256Limbs; ++i) {
            const uint32_t next = i + 1 < kUint256Limbs ? value.limb[i + 1] : 0u;
            tower_x.limb[i] = (value.limb[i] >> 1) | (next << 31);
        }
        AffinePoint p;
        ASSERT_EQ(engine().unpack(p, tower_x, value.limb[0] & 1, tables()), kind)
            << ::testing::PrintToString(value);
        if (kind == Unpacked::kPoint) {
            EXPECT_TRUE(SamePoint(p, expected)) << ::testing::PrintToString(value);
            EXPECT_EQ(PackPoint(p), value);
        }
    }
}

// Every point over GF(2^15) has an order dividing 32736, which is prime
// to n: none but O lies in the subgroup. phi fixes them, so the orbit is
// the point 17 times. (O and (0, sqrt b) have no lambda; unpacking keeps
// them from the subgroup test.)
TEST_P(Engine, OrbitRefusesEveryPointOverTheSubfield) {
    for (size_t i = 0; i < small_->size(); ++i) {
        const reference::CurvePoint& p = (*small_)[i];
        const AffinePoint point = FromReferencePoint(p);
        PointOrbit orbit;
        ASSERT_FALSE(engine().orbit_in_subgroup(orbit, point)) << p;
        if (i % 1024 == 0) {
            ASSERT_FALSE(reference::PointIsInfinity(reference::Multiple(p, reference::BaseOrder)));
            for (const AffinePoint& image : orbit.point) ASSERT_TRUE(SamePoint(image, p));
        }
    }
}

// Points of the subgroup, and points beside it: G plus a point of small
// order (of order 2, which has x = 0, of order 4, and others), and points
// of the whole curve.
TEST_P(Engine, OrbitMatchesTheReference) {
    std::vector<std::pair<std::string, reference::CurvePoint>> points;
    for (const KnownPoint& known : *subgroup_) {
        points.push_back({"subgroup point " + ::testing::PrintToString(known.log), known.point});
    }
    const reference::CurvePoint& g = reference::BasePoint;
    points.push_back({"G + (0, sqrt b)", reference::Sum(g, reference::Unpacked(Num({1})))});
    for (const reference::CurvePoint& small : *small_) {
        const reference::CurvePoint twice = reference::Doubled(small);
        if (!reference::PointIsInfinity(twice) && reference::FieldIsZero(twice.x)) {
            points.push_back({"G + a point of order 4", reference::Sum(g, small)});
        }
    }
    for (size_t i = 0; i < small_->size(); i += 4099) {
        points.push_back({"G + a point over GF(2^15)", reference::Sum(g, (*small_)[i])});
    }
    while (points.size() < 40) {
        const reference::CurvePoint p = RandomCurvePoint(random_);
        if (!reference::PointIsInfinity(p)) points.push_back({"a point of the curve", p});
    }

    for (const auto& [name, p] : points) {
        const bool expected =
            reference::PointIsInfinity(reference::Multiple(p, reference::BaseOrder));
        PointOrbit orbit;
        EXPECT_EQ(engine().orbit_in_subgroup(orbit, FromReferencePoint(p)), expected)
            << name << " " << p;
        reference::CurvePoint image = p;
        for (int i = 0; i < kOrbitSize; ++i) {
            ASSERT_TRUE(SamePoint(orbit.point[i], image)) << "phi^" << i << " of " << name;
            image = ReferenceFrobenius(image);
        }
    }
}

TEST_P(Engine, JointMultiplyMatchesTheReference) {
    const std::vector<NamedScalar> scalars = Scalars(4);
    for (const KnownPoint& known : *subgroup_) {
        const PointOrbit orbit = ReferenceOrbit(known.point);
        std::vector<std::pair<BigNumber, BigNumber>> pairs;  // s, r
        for (const NamedScalar& scalar : scalars) {
            pairs.push_back({scalar.k, RandomScalar(random_)});
            pairs.push_back({RandomScalar(random_), scalar.k});
        }
        const BigNumber r = RandomScalar(random_);
        const BigNumber r_log = TimesModN(r, known.log);
        pairs.push_back({MinusModN(Num({}), r_log), r});  // s G = -r Q: O
        pairs.push_back({r_log, r});                      // s G = r Q: a doubling
        pairs.push_back({Num({}), Num({})});
        pairs.push_back({Num({}), r});
        pairs.push_back({r, Num({})});

        for (const auto& [s, r] : pairs) {
            const Uint256 expected = TowerX(Combination(s, r, known.point));
            FieldElement x;
            engine().joint_multiply(x, ToUint256(s), ToUint256(r), orbit, tables());
            EXPECT_EQ(FieldToTower(x), expected)
                << s << " G + " << r << " Q, log Q = " << known.log;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Curve, Engine, ::testing::ValuesIn(kEngines),
                         [](const ::testing::TestParamInfo<NamedEngine>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vorncrypt
