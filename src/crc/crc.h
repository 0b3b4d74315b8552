// The running checksum: a reflected 32-bit CRC that the caller seeds, feeds
// piece by piece and finishes as it likes. Every feeder gives the same
// value as the definition, one bit per step; how it gets there is the
// business of engines.h.
#ifndef VORNCRYPT_CRC_CRC_H
#define VORNCRYPT_CRC_CRC_H

#include <cstdint>

namespace vorncrypt {

// Generator in its reflected form; the polynomial, x^32 implied, is the bit
// reversal of this constant.
constexpr uint32_t kCrcGenerator = 0xC050A963u;

void DoCRC8(uint32_t value, uint32_t* crc);
void DoCRC16(uint32_t value, uint32_t* crc);
void DoCRC32(uint32_t value, uint32_t* crc);
void DoCRCString(const char* text, uint32_t* crc);
void DoCRCData(const void* data, uint32_t* crc, int32_t length);

}  // namespace vorncrypt

#endif
