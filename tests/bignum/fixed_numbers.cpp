/*
 * Supplies operands for the arithmetic tests, with the equality and printing that gtest's
 * assertions use on them. LimbEdges builds the same list on every call, while RandomUint256
 * advances the caller's generator, so a fixed seed and the same order of calls repeat the same
 * values.
 */
#include "fixed_numbers.h"

#include <iomanip>

namespace vorncrypt {

std::vector<Uint256> LimbEdges() {
    std::vector<Uint256> edges;
    Uint256 all{};
    for (uint32_t& limb : all.limb) limb = 0xFFFFFFFFu;
    edges.push_back(Uint256{});
    edges.push_back(FromHex("1"));
    edges.push_back(FromHex("2"));
    edges.push_back(all);
    Uint256 top = all;
    top.limb[kUint256Limbs - 1] = 0x7FFFFFFFu;
    edges.push_back(top);  // 2^255 - 1
    top = Uint256{};
    top.limb[kUint256Limbs - 1] = 0x80000000u;
    edges.push_back(top);  // 2^255
    for (int i = 1; i < kUint256Limbs; ++i) {
        Uint256 below{}, power{};
        for (int j = 0; j < i; ++j) below.limb[j] = 0xFFFFFFFFu;
        power.limb[i] = 1;
        edges.push_back(below);  // 2^(32 i) - 1
        edges.push_back(power);  // 2^(32 i)
    }
    // For i = 0, full is 2^32 - 1, which the loop above already pushed as below for i = 1, so the
    // list holds a duplicate.
    for (int i = 0; i < kUint256Limbs; ++i) {
        Uint256 full{}, hole = all;
        full.limb[i] = 0xFFFFFFFFu;
        hole.limb[i] = 0;
        edges.push_back(full);
        edges.push_back(hole);
    }
    Uint256 fives, tens;
    for (int i = 0; i < kUint256Limbs; ++i) {
        fives.limb[i] = 0x55555555u;
        tens.limb[i] = 0xAAAAAAAAu;
    }
    edges.push_back(fives);
    edges.push_back(tens);
    return edges;
}

Uint256 RandomUint256(std::mt19937_64& random) {
    Uint256 a;
    for (uint32_t& limb : a.limb) limb = static_cast<uint32_t>(random());
    // Whole limbs of zeros and ones now and then, so that long carries occur.
    const uint64_t shape = random();
    // Each limb looks at its own four bits of shape, so on average one limb in sixteen becomes
    // zero and one in sixteen all ones.
    for (int i = 0; i < kUint256Limbs; ++i) {
        const uint64_t kind = (shape >> (4 * i)) & 15;
        if (kind == 0) a.limb[i] = 0;
        if (kind == 1) a.limb[i] = 0xFFFFFFFFu;
    }
    return a;
}

bool operator==(const Uint256& a, const Uint256& b) {
    for (int i = 0; i < kUint256Limbs; ++i) {
        if (a.limb[i] != b.limb[i]) return false;
    }
    return true;
}

void PrintTo(const Uint256& a, std::ostream* out) {
    *out << std::hex << std::setfill('0');
    // Padding each limb to eight digits keeps its leading zeros; setw is repeated because it lasts
    // for one output only.
    for (int i = kUint256Limbs - 1; i >= 0; --i) *out << std::setw(8) << a.limb[i];
    *out << std::dec << std::setfill(' ');
}

}  // namespace vorncrypt
