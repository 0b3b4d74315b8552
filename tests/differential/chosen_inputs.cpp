/*
 * Builds edge-case inputs with the reference's own arithmetic. The small builders set a record's
 * count word apart from its value words, and the named lists combine them into scalars, malformed
 * records and unusable keys. Points of small order are picked from the reference's list over
 * GF(2^15) by working out their exact order. Anything that computes with points needs the
 * reference's field tables built first.
 */
#include "differential/chosen_inputs.h"

#include <cstdlib>

#include "reference/bignum.h"
#include "reference/pk.h"
#include "reference/curve_points.h"
#include "reference/records.h"

namespace vorncrypt::differential {

using namespace reference;

namespace {

constexpr uint32_t kCofactor = 32736;  // 2^5 3 11 31

// True when order * P is O, so a point of order 2 passes for 4 as well, and O passes for every
// order.
bool HasOrderDividing(const CurvePoint& p, uint32_t order) {
    return PointIsInfinity(Multiple(p, Small(order)));
}

}  // namespace

BigNumber Modulo(BigNumber a, const BigNumber& modulus) {
    NumRemainder(a, modulus);
    return a;
}

BigNumber Small(uint32_t value) { return NumFromU64(value); }

NumberPair PairOf(const BigNumber& r, const BigNumber& s) {
    NumberPair pair;
    pair.first = r;
    pair.second = s;
    return pair;
}

BigNumber AllOnes() {
    // Zeroed first, so that the words above the boundary are 0 and not leftovers from the stack.
    BigNumber n{};
    n.word[0] = kNumBoundaryWords;
    for (int i = 1; i <= kNumBoundaryWords; ++i) n.word[i] = 0xFFFF;
    return n;
}

BigNumber Padded(BigNumber a, int count) {
    // Clears from the old count upwards, so stale words there never become part of the value. The
    // count must not exceed 18, the last index of the word array.
    for (int i = a.word[0] + 1; i <= count; ++i) a.word[i] = 0;
    a.word[0] = static_cast<uint16_t>(count);
    return a;
}

BigNumber CountOver(uint16_t count) {
    BigNumber n;
    for (uint16_t& word : n.word) word = 0xA5A5;
    n.word[0] = count;
    return n;
}

BigNumber Cut(BigNumber a, int count) {
    a.word[0] = static_cast<uint16_t>(count);
    return a;
}

BigNumber RandomScalar(std::mt19937_64& random) {
    // Reduction keeps k below n, and a draw that comes out as 0 is repeated, so callers never get
    // a degenerate key by chance.
    BigNumber k;
    do k = Modulo(RandomNumBits(random, 241), BaseOrder);
    while (NumCount(k) == 0);
    return k;
}

BigNumber RandomRecord(std::mt19937_64& random) {
    BigNumber n;
    for (uint16_t& word : n.word) word = static_cast<uint16_t>(random());
    const int count = static_cast<int>(random() % 21);
    n.word[0] = static_cast<uint16_t>(count);
    // Zero top words in most records, so that most are numbers.
    const int length = count == 0 ? 0 : static_cast<int>(random() % (count + 1));
    // With count 18 and length 5, words 6 to 18 become 0 and the record is a five-word number with
    // padding. Counts of 19 and 20 point past the array, so the loop also stops at the capacity.
    for (int i = length + 1; i <= count && i <= kNumCapacity; ++i) n.word[i] = 0;
    return n;
}

std::vector<Named> SpecialScalars() {
    const BigNumber& n = BaseOrder;
    // Cut to 17 in the list below, this record leaves 0x8000 just past its count, so its value is
    // still 5.
    BigNumber word_18_past_count = Padded(Small(5), 18);
    word_18_past_count.word[18] = 0x8000;
    return {
        {"0", Small(0)},
        {"1", Small(1)},
        {"n - 1", Minus(n, Small(1))},
        {"n", n},
        {"n + 1", Plus(n, Small(1))},
        {"2^256 - 1", AllOnes()},
        {"1 over 18 words", Padded(Small(1), 18)},
        {"n - 1 over 17 words", Padded(Minus(n, Small(1)), 17)},
        {"0 over 16 words", Padded(Small(0), 16)},
        {"1 over 15 words", Padded(Small(1), 15)},
        {"1 over 16 words", Padded(Small(1), 16)},
        {"1 over 17 words", Padded(Small(1), 17)},
        {"5 over 17 words, word 18 set past the count", Cut(word_18_past_count, 17)},
        {"n - 1 cut to 15 words", Cut(Minus(n, Small(1)), 15)},
        {"count 0", CountOver(0)},
        {"count 1", CountOver(1)},
        {"count 15", CountOver(15)},
        {"count 16", CountOver(16)},
    };
}

std::vector<Named> InvalidNumbers() {
    BigNumber two_to_256 = Padded(Small(0), 17);
    two_to_256.word[17] = 1;
    // Here the count stays 18, so the same high word belongs to the value and makes it too large.
    BigNumber top_word_18 = Padded(Small(5), 18);
    top_word_18.word[18] = 0x8000;
    return {
        {"2^256", two_to_256},
        {"word 18 set", top_word_18},
        {"count 17", CountOver(17)},
        {"count 18", CountOver(18)},
        {"count 19", CountOver(19)},
        {"count 19 over zero words past the sixteenth", Cut(Padded(Small(5), 18), 19)},
        {"count 0xFFFF", CountOver(0xFFFF)},
    };
}

BigNumber NoPointX() {
    CurvePoint probe{};
    // The loop has no upper bound; it ends because roughly half of all x have no point. A result
    // of 0 from PointSolveY marks such an x.
    for (uint64_t i = 2;; ++i) {
        const BigNumber x = NumFromU64(i);
        NumberToField(probe.x, x);
        if (PointSolveY(probe, 0) == 0) return x;
    }
}

BigNumber PackedBaseMultiplePlus(const BigNumber& k, const CurvePoint& p) {
    return Packed(Sum(BaseMultiple(k), p));
}

uint32_t SubfieldOrder(const CurvePoint& p) {
    uint32_t order = kCofactor;
    // Divides out each prime while the smaller multiple still gives O. For a point of order 4,
    // 32736 falls to 4092 by twos, then to 1364, 124 and 4. A point whose order does not divide
    // the cofactor would come back as 32736.
    for (uint32_t prime : {2u, 3u, 11u, 31u}) {
        while (order % prime == 0 && HasOrderDividing(p, order / prime)) order /= prime;
    }
    return order;
}

// The group over GF(2^15) is cyclic, so every divisor of the cofactor is
// some point's order; a test asking for any other order is broken.
CurvePoint SubfieldPointOfOrder(uint32_t order) {
    static const std::vector<CurvePoint> points = SubfieldPoints();
    for (const CurvePoint& p : points) {
        // The first test costs one multiplication and spares the longer search for points it
        // rejects; the second is needed because it also lets smaller orders through.
        if (HasOrderDividing(p, order) && SubfieldOrder(p) == order) return p;
    }
    std::abort();
}

BigNumber ReferenceKey(const BigNumber& d) {
    BigNumber q;
    MakePublicKey(q, d);
    return q;
}

NumberPair ReferencePair(const BigNumber& d, const BigNumber& k, const BigNumber& m) {
    // Zeroed because signing leaves the second member untouched when r comes out zero; it then
    // reads 0 here.
    NumberPair pair{};
    SignValue(d, k, m, pair);
    return pair;
}

BigNumber ReferenceValue(const BigNumber& q, const NumberPair& pair) {
    BigNumber m;
    RecoverValue(q, m, pair);
    return m;
}

BigNumber XModOrder(const CurvePoint& p) {
    BigNumber x;
    FieldToNumber(p.x, x);
    // The coordinate as an integer can exceed n. Tests subtract the reduced value from n to get an
    // m that makes r zero.
    return Modulo(x, BaseOrder);
}

std::vector<Named> UnusableKeys() {
    const BigNumber x = NoPointX();
    BigNumber twice_x = x;
    // A packed point holds x above a low y-bit, so an x of 5 would give 10 and 11, one key for
    // each bit.
    NumShiftLeft(twice_x, 1);
    std::vector<Named> keys = {
        {"O", Small(0)},
        {"(0, sqrt b)", Small(1)},
        {"no point, y-bit 0", twice_x},
        {"no point, y-bit 1", Plus(twice_x, Small(1))},
    };
    for (uint32_t order : {2u, 3u, 4u, 11u, 31u, 32u}) {
        const CurvePoint t = SubfieldPointOfOrder(order);
        const std::string name = "order " + std::to_string(order);
        if (order != 2) keys.push_back({name, Packed(t)});  // else (0, sqrt b)
        // The sum lies on the curve but keeps a part of small order, so a check of the curve
        // equation alone would accept it.
        keys.push_back({"G + " + name, PackedBaseMultiplePlus(Small(1), t)});
    }
    for (const Named& invalid : InvalidNumbers()) keys.push_back(invalid);
    return keys;
}

}  // namespace vorncrypt::differential
