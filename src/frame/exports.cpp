// The library's only way in: every exported name forwards to the layer that
// does the work. The VornCrypt_ twins forward to their unprefixed names, so
// the two can never drift apart.
//
// Hosts pass null pointers by mistake, and VB6 passes an empty string as
// one, so every pointer may be null and none is dereferenced here: a null
// text reads as the empty text, a null input record as an invalid number,
// and nothing is written through a null output. Whether a pointer is null
// is no secret, so these are plain branches before any secret is read.
#include "crc/cook.h"
#include "crc/crc.h"
#include "pk/pk.h"
#include "vorncrypt.h"

namespace {

const char* TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

// A count word above 18 makes a number invalid, and an invalid input makes
// every output zero.
constexpr BigNumber kInvalidNumber = {{0xFFFF}};
constexpr NumberPair kInvalidPair = {kInvalidNumber, kInvalidNumber};

const BigNumber& NumberOrInvalid(const BigNumber* number) {
    return number != nullptr ? *number : kInvalidNumber;
}
const NumberPair& PairOrInvalid(const NumberPair* pair) {
    return pair != nullptr ? *pair : kInvalidPair;
}

}  // namespace

extern "C" {

void VORNCRYPT_CALL DoCRC8(uint32_t value, uint32_t* crc) { vorncrypt::DoCRC8(value, crc); }
void VORNCRYPT_CALL DoCRC16(uint32_t value, uint32_t* crc) { vorncrypt::DoCRC16(value, crc); }
void VORNCRYPT_CALL DoCRC32(uint32_t value, uint32_t* crc) { vorncrypt::DoCRC32(value, crc); }
void VORNCRYPT_CALL DoCRCString(const char* text, uint32_t* crc) {
    vorncrypt::DoCRCString(TextOrEmpty(text), crc);
}
void VORNCRYPT_CALL DoCRCData(const void* data, uint32_t* crc, int32_t length) {
    if (data == nullptr) return;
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
    if (destination == nullptr) return;
    vorncrypt::CookText(destination, TextOrEmpty(source), size);
}
void VORNCRYPT_CALL CookKey(char* destination, const char* source, int32_t size) {
    if (destination == nullptr) return;
    vorncrypt::CookKey(destination, TextOrEmpty(source), size);
}
uint32_t VORNCRYPT_CALL CalcUserCRC(const char* text) {
    return vorncrypt::CalcUserCRC(TextOrEmpty(text));
}

void VORNCRYPT_CALL VornCrypt_CookText(char* destination, const char* source, int32_t size) {
    CookText(destination, source, size);
}
uint32_t VORNCRYPT_CALL VornCrypt_CalcUserCRC(const char* text) { return CalcUserCRC(text); }

int32_t VORNCRYPT_CALL VornCrypt_Init(void) { return vorncrypt::PublicKeyInit(); }
void VORNCRYPT_CALL VornCrypt_Quit(void) { vorncrypt::PublicKeyQuit(); }

void VORNCRYPT_CALL VornCrypt_MakePublicKey(BigNumber* public_key, const BigNumber* private_key) {
    if (public_key == nullptr) return;
    vorncrypt::MakePublicKey(*public_key, NumberOrInvalid(private_key));
}
// With one output null the other is still made. A null message goes to a
// scratch record, which only ever holds the public e G; a null one-time
// number is an invalid input, so its scratch only ever holds zero.
void VORNCRYPT_CALL VornCrypt_EncodeSecret(const BigNumber* public_key, BigNumber* message,
                                           BigNumber* one_time_in_shared_out) {
    if (message == nullptr && one_time_in_shared_out == nullptr) return;
    BigNumber message_scratch;
    BigNumber shared_scratch = kInvalidNumber;
    vorncrypt::EncodeSecret(NumberOrInvalid(public_key),
                            message != nullptr ? *message : message_scratch,
                            one_time_in_shared_out != nullptr ? *one_time_in_shared_out
                                                              : shared_scratch);
}
void VORNCRYPT_CALL VornCrypt_DecodeSecret(const BigNumber* private_key, const BigNumber* message,
                                           BigNumber* shared) {
    if (shared == nullptr) return;
    vorncrypt::DecodeSecret(NumberOrInvalid(private_key), NumberOrInvalid(message), *shared);
}

void VORNCRYPT_CALL VornCrypt_Sign(const BigNumber* private_key, const BigNumber* one_time,
                                   const BigNumber* value, NumberPair* pair) {
    if (pair == nullptr) return;
    vorncrypt::SignValue(NumberOrInvalid(private_key), NumberOrInvalid(one_time),
                         NumberOrInvalid(value), *pair);
}
// The second name of the signing entry point: one address, two exports.
void VORNCRYPT_CALL VornCrypt_EncodePublic(const BigNumber*, const BigNumber*, const BigNumber*,
                                           NumberPair*) __attribute__((alias("VornCrypt_Sign")));
int32_t VORNCRYPT_CALL VornCrypt_Verify(const BigNumber* public_key, const BigNumber* value,
                                        const NumberPair* pair) {
    return vorncrypt::VerifySignature(NumberOrInvalid(public_key), NumberOrInvalid(value),
                                      PairOrInvalid(pair));
}
void VORNCRYPT_CALL VornCrypt_DecodePublic(const BigNumber* public_key, BigNumber* value,
                                           const NumberPair* pair) {
    if (value == nullptr) return;
    vorncrypt::RecoverValue(NumberOrInvalid(public_key), *value, PairOrInvalid(pair));
}

// A bracket for hosts that pair it with VornCrypt_PairEnd; it has nothing
// to set up.
void VORNCRYPT_CALL VornCrypt_PairBegin(NumberPair*) {}
void VORNCRYPT_CALL VornCrypt_PairEnd(NumberPair* pair) { VornCrypt_Clear(pair); }
void VORNCRYPT_CALL VornCrypt_Clear(NumberPair* pair) {
    if (pair != nullptr) vorncrypt::ClearPair(*pair);
}

int32_t VORNCRYPT_CALL AssembleKeys(NumberPair* pair, const char* text) {
    if (pair == nullptr) return 0;
    return vorncrypt::AssembleKeys(*pair, TextOrEmpty(text));
}

}  // extern "C"
