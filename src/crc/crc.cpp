#include "crc/crc.h"

#include <cstring>

#include "cpu/features.h"
#include "crc/engines.h"

namespace vorncrypt {
namespace {

// Values go in least significant byte first, whatever the host's byte order.
void FeedValue(uint32_t value, size_t bytes, uint32_t* crc) {
    if (crc == nullptr) return;
    const unsigned char in[4] = {
        static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    *crc = CrcBySlicing(*crc, in, bytes);
}

}  // namespace

void DoCRC8(uint32_t value, uint32_t* crc) { FeedValue(value, 1, crc); }
void DoCRC16(uint32_t value, uint32_t* crc) { FeedValue(value, 2, crc); }
void DoCRC32(uint32_t value, uint32_t* crc) { FeedValue(value, 4, crc); }

// The terminator is part of the checksum, so "ab" and "ab\0c" differ from
// the raw bytes of "ab".
void DoCRCString(const char* text, uint32_t* crc) {
    if (crc == nullptr) return;
    *crc = CrcBySlicing(*crc, reinterpret_cast<const unsigned char*>(text), std::strlen(text) + 1);
}

// The one place that picks an engine.
void DoCRCData(const void* data, uint32_t* crc, int32_t length) {
    if (crc == nullptr || length <= 0) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const auto size = static_cast<size_t>(length);
#ifdef VORNCRYPT_CRC_FOLDING
    if (CpuCanFoldCrc()) {
        *crc = CrcByFolding(*crc, bytes, size);
        return;
    }
#endif
    *crc = CrcBySlicing(*crc, bytes, size);
}

#ifdef VORNCRYPT_HAVE_CLMUL
bool CpuCanFoldCrc() { return CpuHasClmul(); }
#elif defined(VORNCRYPT_HAVE_PMULL)
bool CpuCanFoldCrc() { return CpuHasPmull(); }
#endif

}  // namespace vorncrypt
