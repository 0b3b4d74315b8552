// The library's only way in: every exported name is a one-line forwarder to
// the layer that does the work. The VornCrypt_ twins forward to their
// unprefixed names, so the two can never drift apart.
#include "crc/cook.h"
#include "crc/crc.h"
#include "pk/pk.h"
#include "vorncrypt.h"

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

int32_t VORNCRYPT_CALL VornCrypt_Init(void) { return vorncrypt::PublicKeyInit(); }
void VORNCRYPT_CALL VornCrypt_Quit(void) { vorncrypt::PublicKeyQuit(); }

void VORNCRYPT_CALL VornCrypt_MakePublicKey(BigNumber* public_key, const BigNumber* private_key) {
    vorncrypt::MakePublicKey(*public_key, *private_key);
}
void VORNCRYPT_CALL VornCrypt_EncodeSecret(const BigNumber* public_key, BigNumber* message,
                                           BigNumber* one_time_in_shared_out) {
    vorncrypt::EncodeSecret(*public_key, *message, *one_time_in_shared_out);
}
void VORNCRYPT_CALL VornCrypt_DecodeSecret(const BigNumber* private_key, const BigNumber* message,
                                           BigNumber* shared) {
    vorncrypt::DecodeSecret(*private_key, *message, *shared);
}

void VORNCRYPT_CALL VornCrypt_Sign(const BigNumber* private_key, const BigNumber* one_time,
                                   const BigNumber* value, NumberPair* pair) {
    vorncrypt::SignValue(*private_key, *one_time, *value, *pair);
}
// The second name of the signing entry point: one address, two exports.
void VORNCRYPT_CALL VornCrypt_EncodePublic(const BigNumber*, const BigNumber*, const BigNumber*,
                                           NumberPair*) __attribute__((alias("VornCrypt_Sign")));
int32_t VORNCRYPT_CALL VornCrypt_Verify(const BigNumber* public_key, const BigNumber* value,
                                        const NumberPair* pair) {
    return vorncrypt::VerifySignature(*public_key, *value, *pair);
}
void VORNCRYPT_CALL VornCrypt_DecodePublic(const BigNumber* public_key, BigNumber* value,
                                           const NumberPair* pair) {
    vorncrypt::RecoverValue(*public_key, *value, *pair);
}

// A bracket for hosts that pair it with VornCrypt_PairEnd; it has nothing
// to set up.
void VORNCRYPT_CALL VornCrypt_PairBegin(NumberPair*) {}
void VORNCRYPT_CALL VornCrypt_PairEnd(NumberPair* pair) { vorncrypt::ClearPair(*pair); }
void VORNCRYPT_CALL VornCrypt_Clear(NumberPair* pair) { vorncrypt::ClearPair(*pair); }

int32_t VORNCRYPT_CALL AssembleKeys(NumberPair* pair, const char* text) {
    return vorncrypt::AssembleKeys(*pair, text);
}

}  // extern "C"
