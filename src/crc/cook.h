// Text cooking: copy filters that give free-typed text one canonical form,
// and the checksum of that form.
#ifndef VORNCRYPT_CRC_COOK_H
#define VORNCRYPT_CRC_COOK_H

#include <cstdint>

namespace vorncrypt {

// The buffer CalcUserCRC cooks into; at most 79 characters take part.
constexpr int32_t kUserTextSize = 80;

void CookText(char* destination, const char* source, int32_t size);
void CookKey(char* destination, const char* source, int32_t size);
uint32_t CalcUserCRC(const char* text);

}  // namespace vorncrypt

#endif
