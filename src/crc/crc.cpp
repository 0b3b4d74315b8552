#include "crc/crc.h"

namespace vorncrypt {

// Every other feeder is a loop over this step, so a null crc pointer stops
// all of them here.
void DoCRC8(uint32_t value, uint32_t* crc) {
    if (crc == nullptr) return;
    uint32_t c = *crc;
    uint32_t d = value & 0xFFu;
    for (int step = 0; step < 8; ++step) {
        const uint32_t bit = (c ^ d) & 1u;
        c >>= 1;
        // Branch-free: the mask is all ones exactly when the bit is set.
        c ^= kCrcGenerator & (0u - bit);
        d >>= 1;
    }
    *crc = c;
}

void DoCRC16(uint32_t value, uint32_t* crc) {
    DoCRC8(value, crc);
    DoCRC8(value >> 8, crc);
}

void DoCRC32(uint32_t value, uint32_t* crc) {
    DoCRC16(value, crc);
    DoCRC16(value >> 16, crc);
}

// The terminator is part of the checksum, so "ab" and "ab\0c" differ from
// the raw bytes of "ab".
void DoCRCString(const char* text, uint32_t* crc) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) DoCRC8(*p++, crc);
    DoCRC8(0, crc);
}

void DoCRCData(const void* data, uint32_t* crc, int32_t length) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (int32_t i = 0; i < length; ++i) DoCRC8(p[i], crc);
}

}  // namespace vorncrypt
