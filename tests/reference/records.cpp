/*
 * Makes numbers and field elements for the tests, from given words or from a generator the caller
 * passes in, and compares and prints them. A record keeps its count in word 0 and its value from
 * word 1 up, lowest first. The builders start from a zeroed record, so words above the count stay
 * zero.
 */
#include "records.h"

#include <iomanip>

#include "reference/bignum.h"

BigNumber Num(std::initializer_list<uint16_t> words) {
    BigNumber n{};
    for (uint16_t w : words) n.word[++n.word[0]] = w;
    return n;
}

BigNumber NumFromU64(uint64_t value) {
    BigNumber n{};
    // Zero runs no round and keeps count 0, while 0x10000 gives the words 0 and 1 with count 2.
    for (; value != 0; value >>= 16) n.word[++n.word[0]] = static_cast<uint16_t>(value);
    return n;
}

BigNumber RandomNum(std::mt19937_64& random, int words) {
    BigNumber n{};
    n.word[0] = static_cast<uint16_t>(words);
    for (int i = 1; i <= words; ++i) n.word[i] = static_cast<uint16_t>(random());
    // A zero top word would make the number shorter than its count says, so it becomes 1.
    if (words > 0 && n.word[words] == 0) n.word[words] = 1;
    return n;
}

BigNumber RandomNumBits(std::mt19937_64& random, int bits) {
    BigNumber n = RandomNum(random, (bits + 15) / 16);
    // For 20 bits two words are drawn and the top one is masked with 0xF. A multiple of 16 must
    // skip this, as its mask would be 0 and wipe the top word.
    if (bits % 16 != 0 && n.word[0] > 0) n.word[n.word[0]] &= (1u << (bits % 16)) - 1;
    while (n.word[0] > 0 && n.word[n.word[0]] == 0) --n.word[0];
    return n;
}

vorncrypt::reference::FieldElement Elem(std::initializer_list<uint16_t> coefficients) {
    vorncrypt::reference::FieldElement e{};
    for (uint16_t c : coefficients) e.word[++e.word[0]] = c;
    return e;
}

vorncrypt::reference::FieldElement RandomElem(std::mt19937_64& random) {
    vorncrypt::reference::FieldElement e{};
    // The count runs from 0 to kFieldDegree, and 0 gives the zero element.
    const int count = static_cast<int>(random() % (vorncrypt::reference::kFieldDegree + 1));
    e.word[0] = static_cast<uint16_t>(count);
    for (int i = 1; i <= count; ++i) e.word[i] = static_cast<uint16_t>(random() & 0x7FFF);
    if (count > 0 && e.word[count] == 0) e.word[count] = 1;
    return e;
}

vorncrypt::reference::FieldElement RandomNonZeroElem(std::mt19937_64& random) {
    vorncrypt::reference::FieldElement e;
    do e = RandomElem(random);
    while (e.word[0] == 0);
    return e;
}

BigNumber Plus(BigNumber a, const BigNumber& b) {
    vorncrypt::reference::NumAdd(a, b);
    return a;
}

BigNumber Minus(BigNumber a, const BigNumber& b) {
    vorncrypt::reference::NumSubtract(a, b);
    return a;
}

bool operator==(const BigNumber& a, const BigNumber& b) {
    return vorncrypt::reference::NumCompare(a, b) == 0;
}

std::ostream& operator<<(std::ostream& out, const BigNumber& n) {
    out << "[" << n.word[0] << "]";
    // The loop starts at the count, so a count above 18 ends it at once and is printed alone.
    for (int i = n.word[0]; i >= 1 && i <= 18; --i) {
        out << " " << std::hex << std::setw(4) << std::setfill('0') << n.word[i] << std::dec;
    }
    return out;
}

namespace vorncrypt::reference {

bool operator==(const FieldElement& a, const FieldElement& b) { return FieldEqual(a, b) == 1; }

std::ostream& operator<<(std::ostream& out, const FieldElement& e) {
    out << "{" << e.word[0] << ":";
    for (int i = 1; i <= e.word[0] && i < kFieldElementWords; ++i) {
        out << " " << std::hex << e.word[i] << std::dec;
    }
    return out << "}";
}

}  // namespace vorncrypt::reference
