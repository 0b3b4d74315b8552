// The folding engine. This unit alone is compiled for SSE2 and PCLMULQDQ
// (src/CMakeLists.txt) and runs only after CpuCanFoldCrc. Nothing but
// CrcByFolding leaves it: its helpers have internal linkage, and it defines
// no inline function another unit defines too, so the linker can never pick
// a copy built with the newer instructions for code that runs anywhere.
#include <emmintrin.h>
#include <wmmintrin.h>

#include "crc/engines.h"
#include "crc/fold_constants.h"

namespace vorncrypt {
namespace {

// A lane holds 16 message bytes as they lie in memory: bit i is the
// coefficient of x^(127 - i), counted from the lane's end.
__m128i Load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

__m128i Multipliers(uint64_t for_first_half, uint64_t for_last_half) {
    return _mm_set_epi64x(static_cast<long long>(for_last_half),
                          static_cast<long long>(for_first_half));
}

// The lane moved on by the distance its multipliers stand for, to within a
// multiple of P: each half times its own power of x.
__m128i Fold(__m128i lane, __m128i multipliers) {
    return _mm_xor_si128(_mm_clmulepi64_si128(lane, multipliers, 0x00),
                         _mm_clmulepi64_si128(lane, multipliers, 0x11));
}

// The register of a message that ends with this lane: lane * x^32 mod P.
// Each product of a 32-bit piece and a 33-bit multiplier lands in the low
// 64 bits, reflected, so the next piece is again the lowest 32 bits.
uint32_t Reduce(__m128i lane, const CrcFoldConstants& k) {
    const __m128i low32 = _mm_setr_epi32(-1, 0, 0, 0);
    // 128 bits to 96: the first half times x^96, onto the last half.
    const __m128i y = _mm_xor_si128(_mm_clmulepi64_si128(lane, Multipliers(k.x96, 0), 0x00),
                                    _mm_srli_si128(lane, 8));
    // 96 bits to 64: the first 32 bits times x^64, onto the other 64.
    const __m128i z =
        _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(y, low32), Multipliers(k.x64, 0), 0x00),
                      _mm_srli_si128(y, 4));
    // Barrett: the first 32 bits of z times x^64 / P, cut to its first 32
    // bits, is the quotient z / P; z minus quotient * P is the remainder,
    // in the last 32 bits.
    const __m128i barrett = Multipliers(k.barrett_quotient, k.generator);
    const __m128i quotient = _mm_clmulepi64_si128(_mm_and_si128(z, low32), barrett, 0x00);
    const __m128i multiple = _mm_clmulepi64_si128(_mm_and_si128(quotient, low32), barrett, 0x10);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(_mm_xor_si128(z, multiple), 4)));
}

}  // namespace

// Four lanes run side by side, each folded 512 bits on per step, then into
// one lane, which folds 128 bits on per remaining 16 bytes. Fewer than 16
// bytes left, or fewer than 64 to start with, go to the portable engine.
uint32_t CrcByFolding(uint32_t crc, const unsigned char* data, size_t length) {
    if (length < 64) return CrcBySlicing(crc, data, length);
    const CrcFoldConstants& k = kCrcFoldConstants;
    // The register joins the message as its first 32 bits.
    __m128i x0 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = Load(data + 16);
    __m128i x2 = Load(data + 32);
    __m128i x3 = Load(data + 48);
    const __m128i by512 = Multipliers(k.x544, k.x480);
    for (data += 64, length -= 64; length >= 64; data += 64, length -= 64) {
        x0 = _mm_xor_si128(Fold(x0, by512), Load(data));
        x1 = _mm_xor_si128(Fold(x1, by512), Load(data + 16));
        x2 = _mm_xor_si128(Fold(x2, by512), Load(data + 32));
        x3 = _mm_xor_si128(Fold(x3, by512), Load(data + 48));
    }
    const __m128i by128 = Multipliers(k.x160, k.x96);
    __m128i lane = _mm_xor_si128(Fold(x0, by128), x1);
    lane = _mm_xor_si128(Fold(lane, by128), x2);
    lane = _mm_xor_si128(Fold(lane, by128), x3);
    for (; length >= 16; data += 16, length -= 16) {
        lane = _mm_xor_si128(Fold(lane, by128), Load(data));
    }
    return CrcBySlicing(Reduce(lane, k), data, length);
}

}  // namespace vorncrypt
