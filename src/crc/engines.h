// The two ways the checksum runs over bytes, and the test that picks one.
// In the library only the feeders in crc.cpp call them (and the folding
// engine hands its last bytes to the portable one); the tests call them
// directly, each against the bit-serial definition.
//
// A register holds the checksum as the feeders see it: bit i is the
// coefficient of x^(31 - i), so feeding a byte shifts right.
#ifndef VORNCRYPT_CRC_ENGINES_H
#define VORNCRYPT_CRC_ENGINES_H

#include <cstddef>
#include <cstdint>

#include "cpu/platform.h"

namespace vorncrypt {

// Portable: sixteen bytes a step through tables built at compile time.
uint32_t CrcBySlicing(uint32_t crc, const unsigned char* data, size_t length);

#if defined(VORNCRYPT_HAVE_CLMUL) || defined(VORNCRYPT_HAVE_PMULL)
// The folding engine: sixty-four bytes a step by carry-less multiplication,
// on x86 with PCLMULQDQ on SSE2 registers (folding.cpp), on ARMv8 with
// PMULL (folding_pmull.cpp). Only to be called when CpuCanFoldCrc() says so.
#define VORNCRYPT_CRC_FOLDING 1
uint32_t CrcByFolding(uint32_t crc, const unsigned char* data, size_t length);

// Whether the processor has the folding engine's instructions
// (cpu/features.h).
bool CpuCanFoldCrc();
#endif

}  // namespace vorncrypt

#endif
