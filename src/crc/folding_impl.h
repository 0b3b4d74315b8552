// The folding engine, written once over the carry-less multiply of an
// instruction set I and instantiated by folding.cpp (PCLMULQDQ on SSE2)
// and folding_pmull.cpp (ARMv8's PMULL). Everything here has internal
// linkage, as the curve's engine template has: each instantiation is built
// for other instructions, so no copy may be shared.
//
// I gives a 128-bit Lane and, on lanes, Load (16 bytes as they lie in
// memory), Multipliers (two 64-bit halves), Xor, And, ProductOfFirstHalves
// and ProductOfLastHalves (the 64 x 64 carry-less product of the two first
// or the two last halves), DropBytes<n> (the lane without its first n
// bytes, zeros after) and SecondWord (bits 32 .. 63).
//
// A lane holds 16 message bytes as they lie in memory: bit i is the
// coefficient of x^(127 - i), counted from the lane's end.
#ifndef VORNCRYPT_CRC_FOLDING_IMPL_H
#define VORNCRYPT_CRC_FOLDING_IMPL_H

#include <cstddef>
#include <cstdint>

#include "crc/engines.h"
#include "crc/fold_constants.h"

namespace vorncrypt {
namespace {

template <class I>
struct Folding {
    using Lane = typename I::Lane;

    // The lane moved on by the distance its multipliers stand for, to
    // within a multiple of P: each half times its own power of x.
    static Lane Fold(Lane lane, Lane multipliers) {
        return I::Xor(I::ProductOfFirstHalves(lane, multipliers),
                      I::ProductOfLastHalves(lane, multipliers));
    }

    // The register of a message that ends with this lane: lane * x^32 mod
    // P. Each product of a 32-bit piece and a 33-bit multiplier lands in
    // the low 64 bits, reflected, so the next piece is again the lowest 32
    // bits.
    static uint32_t Reduce(Lane lane, const CrcFoldConstants& k) {
        const Lane low32 = I::Multipliers(0xFFFFFFFFu, 0);
        // 128 bits to 96: the first half times x^96, onto the last half.
        const Lane y = I::Xor(I::ProductOfFirstHalves(lane, I::Multipliers(k.x96, 0)),
                              I::template DropBytes<8>(lane));
        // 96 bits to 64: the first 32 bits times x^64, onto the other 64.
        const Lane z = I::Xor(I::ProductOfFirstHalves(I::And(y, low32), I::Multipliers(k.x64, 0)),
                              I::template DropBytes<4>(y));
        // Barrett: the first 32 bits of z times x^64 / P, cut to its first
        // 32 bits, is the quotient z / P; z minus quotient * P is the
        // remainder, in the last 32 bits.
        const Lane quotient =
            I::ProductOfFirstHalves(I::And(z, low32), I::Multipliers(k.barrett_quotient, 0));
        const Lane multiple =
            I::ProductOfFirstHalves(I::And(quotient, low32), I::Multipliers(k.generator, 0));
        return I::SecondWord(I::Xor(z, multiple));
    }

    // Four lanes run side by side, each folded 512 bits on per step, then
    // into one lane, which folds 128 bits on per remaining 16 bytes. Fewer
    // than 16 bytes left, or fewer than 64 to start with, go to the
    // portable engine.
    static uint32_t Run(uint32_t crc, const unsigned char* data, size_t length) {
        if (length < 64) return CrcBySlicing(crc, data, length);
        const CrcFoldConstants& k = kCrcFoldConstants;
        // The register joins the message as its first 32 bits.
        Lane x0 = I::Xor(I::Load(data), I::Multipliers(crc, 0));
        Lane x1 = I::Load(data + 16);
        Lane x2 = I::Load(data + 32);
        Lane x3 = I::Load(data + 48);
        const Lane by512 = I::Multipliers(k.x544, k.x480);
        for (data += 64, length -= 64; length >= 64; data += 64, length -= 64) {
            x0 = I::Xor(Fold(x0, by512), I::Load(data));
            x1 = I::Xor(Fold(x1, by512), I::Load(data + 16));
            x2 = I::Xor(Fold(x2, by512), I::Load(data + 32));
            x3 = I::Xor(Fold(x3, by512), I::Load(data + 48));
        }
        const Lane by128 = I::Multipliers(k.x160, k.x96);
        Lane lane = I::Xor(Fold(x0, by128), x1);
        lane = I::Xor(Fold(lane, by128), x2);
        lane = I::Xor(Fold(lane, by128), x3);
        for (; length >= 16; data += 16, length -= 16) {
            lane = I::Xor(Fold(lane, by128), I::Load(data));
        }
        return CrcBySlicing(Reduce(lane, k), data, length);
    }
};

}  // namespace
}  // namespace vorncrypt

#endif
