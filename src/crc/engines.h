// How the checksum runs over bytes. In the library only the feeders in
// crc.cpp call in here; the tests call it directly, against the bit-serial
// definition.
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

}  // namespace vorncrypt

#endif
