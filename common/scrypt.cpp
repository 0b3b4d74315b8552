#include "scrypt.h"

#include <algorithm>
#include <memory>
#include <new>

#include "secrets.h"

namespace {

// Blocks of 64 bytes as 16 words, little-endian as scrypt reads them.
constexpr size_t kBlockWords = 16;

uint32_t Rotate(uint32_t word, int bits) { return word << bits | word >> (32 - bits); }

// Salsa20/8's core on one block, in place.
void Salsa208(uint32_t* block) {
    uint32_t x[kBlockWords];
    for (size_t i = 0; i < kBlockWords; ++i) x[i] = block[i];
    const auto quarter = [&x](int a, int b, int c, int d) {
        x[b] ^= Rotate(x[a] + x[d], 7);
        x[c] ^= Rotate(x[b] + x[a], 9);
        x[d] ^= Rotate(x[c] + x[b], 13);
        x[a] ^= Rotate(x[d] + x[c], 18);
    };
    for (int round = 0; round < 8; round += 2) {
        quarter(0, 4, 8, 12);  // the columns
        quarter(5, 9, 13, 1);
        quarter(10, 14, 2, 6);
        quarter(15, 3, 7, 11);
        quarter(0, 1, 2, 3);  // the rows
        quarter(5, 6, 7, 4);
        quarter(10, 11, 8, 9);
        quarter(15, 12, 13, 14);
    }
    for (size_t i = 0; i < kBlockWords; ++i) block[i] += x[i];
    Wipe(x, sizeof x);
}

// BlockMix of 2r blocks from in into out: each block XORed into the last
// result and mixed, the even results first, then the odd ones.
void BlockMix(const uint32_t* in, uint32_t* out, uint32_t r) {
    uint32_t x[kBlockWords];
    for (size_t i = 0; i < kBlockWords; ++i) x[i] = in[(2 * r - 1) * kBlockWords + i];
    for (uint32_t block = 0; block < 2 * r; ++block) {
        for (size_t i = 0; i < kBlockWords; ++i) x[i] ^= in[block * kBlockWords + i];
        Salsa208(x);
        uint32_t* place = out + ((block % 2) * r + block / 2) * kBlockWords;
        for (size_t i = 0; i < kBlockWords; ++i) place[i] = x[i];
    }
    Wipe(x, sizeof x);
}

// ROMix of one lane of 32 r words, with the table v of N lanes and a
// scratch lane.
void RoMix(uint32_t* lane, uint32_t* v, uint32_t* scratch, const ScryptCost& cost) {
    const size_t words = 32 * size_t{cost.r};
    const uint64_t n = uint64_t{1} << cost.log2_n;
    for (uint64_t i = 0; i < n; ++i) {
        std::copy(lane, lane + words, v + i * words);
        BlockMix(v + i * words, lane, cost.r);
    }
    for (uint64_t i = 0; i < n; ++i) {
        // Integerify: the last block's first 64 bits, modulo N (below 2^32).
        const uint64_t j =
            (uint64_t{lane[words - 16]} | uint64_t{lane[words - 15]} << 32) & (n - 1);
        for (size_t w = 0; w < words; ++w) scratch[w] = lane[w] ^ v[j * words + w];
        BlockMix(scratch, lane, cost.r);
    }
}

}  // namespace

bool Scrypt(Pbkdf2Sha256 pbkdf2, std::string_view passphrase, std::string_view salt,
            const ScryptCost& cost, uint8_t* out, size_t size) {
    const size_t lane_bytes = 128 * size_t{cost.r};
    const size_t lanes_bytes = lane_bytes * cost.p;
    const size_t table_words = 32 * size_t{cost.r} << cost.log2_n;
    std::unique_ptr<uint8_t[]> b(new (std::nothrow) uint8_t[lanes_bytes]);
    std::unique_ptr<uint32_t[]> words(new (std::nothrow) uint32_t[table_words + 64 * cost.r]);
    if (!b || !words) return false;
    uint32_t* lane = words.get() + table_words;
    uint32_t* scratch = lane + 32 * size_t{cost.r};
    bool done = pbkdf2(passphrase, salt, b.get(), lanes_bytes);
    for (uint32_t p = 0; done && p < cost.p; ++p) {
        uint8_t* bytes = b.get() + p * lane_bytes;
        for (size_t w = 0; w < 32 * size_t{cost.r}; ++w) {
            lane[w] = uint32_t{bytes[4 * w]} | uint32_t{bytes[4 * w + 1]} << 8 |
                      uint32_t{bytes[4 * w + 2]} << 16 | uint32_t{bytes[4 * w + 3]} << 24;
        }
        RoMix(lane, words.get(), scratch, cost);
        for (size_t w = 0; w < 32 * size_t{cost.r}; ++w) {
            for (int i = 0; i < 4; ++i) bytes[4 * w + i] = static_cast<uint8_t>(lane[w] >> (8 * i));
        }
    }
    done = done &&
           pbkdf2(passphrase, std::string_view(reinterpret_cast<const char*>(b.get()), lanes_bytes),
                  out, size);
    Wipe(b.get(), lanes_bytes);
    Wipe(words.get(), (table_words + 64 * size_t{cost.r}) * sizeof(uint32_t));
    return done;
}
