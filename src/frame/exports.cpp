// The library's only way in: every exported name is a one-line forwarder to
// the layer that does the work. The VornCrypt_ twins forward to their
// unprefixed names, so the two can never drift apart.
#include "vorncrypt.h"

#include "crc/cook.h"
#include "crc/crc.h"
#include "field/tables.h"

extern "C" {

void VORNCRYPT_CALL DoCRC8(uint32_t value, uint32_t* crc) { vorncrypt::DoCRC8(value, crc); }
void VORNCRYPT_CALL DoCRC16(uint32_t value, uint32_t* crc) { vorncrypt::DoCRC16(value, crc); }
void VORNCRYPT_CALL DoCRC32(uint32_t value, uint32_t* crc) { vorncrypt::DoCRC32(value, crc); }
void VORNCRYPT_CALL DoCRCString(const char* text, uint32_t* crc) {
    vorncrypt::DoCRCString(text, crc);
}
void VORNCRYPT_CALL DoCRCData(const void* data, uint32_t* crc, int32_t length) {
    vorncrypt::DoCRCData(data, crc, length);
}

void VORNCRYPT_CALL VornCrypt_DoCRC8(uint32_t value, uint32_t* crc) { DoCRC8(value, crc); }
void VORNCRYPT_CALL VornCrypt_DoCRC16(uint32_t value, uint32_t* crc) { DoCRC16(value, crc); }
void VORNCRYPT_CALL VornCrypt_DoCRC32(uint32_t value, uint32_t* crc) { DoCRC32(value, crc); }
void VORNCRYPT_CALL VornCrypt_DoCRCString(const char* text, uint32_t* crc) {
    DoCRCString(text, crc);
}
void VORNCRYPT_CALL VornCrypt_DoCRCData(const void* data, uint32_t* crc, int32_t length) {
    DoCRCData(data, crc, length);
}

void VORNCRYPT_CALL CookText(char* destination, const char* source, int32_t size) {
    vorncrypt::CookText(destination, source, size);
}
void VORNCRYPT_CALL CookKey(char* destination, const char* source, int32_t size) {
    vorncrypt::CookKey(destination, source, size);
}
uint32_t VORNCRYPT_CALL CalcUserCRC(const char* text) { return vorncrypt::CalcUserCRC(text); }

void VORNCRYPT_CALL VornCrypt_CookText(char* destination, const char* source, int32_t size) {
    CookText(destination, source, size);
}
uint32_t VORNCRYPT_CALL VornCrypt_CalcUserCRC(const char* text) { return CalcUserCRC(text); }

int32_t VORNCRYPT_CALL VornCrypt_Init(void) { return vorncrypt::BuildFieldTables(); }
void VORNCRYPT_CALL VornCrypt_Quit(void) { vorncrypt::FreeFieldTables(); }

// A bracket for hosts that pair it with VornCrypt_PairEnd; it has nothing
// to set up.
void VORNCRYPT_CALL VornCrypt_PairBegin(NumberPair*) {}

}  // extern "C"
