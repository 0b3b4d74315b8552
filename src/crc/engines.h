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

namespace vorncrypt {

// Portable: sixteen bytes a step through tables built at compile time.
uint32_t CrcBySlicing(uint32_t crc, const unsigned char* data, size_t length);

#if defined(__x86_64__) || defined(__i386__)
// Carry-less multiplication (PCLMULQDQ on SSE2 registers), sixty-four bytes
// a step; x86 alone has it. Only to be called when CpuCanFoldCrc() says so.
uint32_t CrcByFolding(uint32_t crc, const unsigned char* data, size_t length);

// Reads the compiler runtime's record of the processor, filled in once at
// start-up, so that no call pays for CPUID. Before that record is filled in
// it says no, and the portable engine serves.
bool CpuCanFoldCrc();
#endif

}  // namespace vorncrypt

#endif
