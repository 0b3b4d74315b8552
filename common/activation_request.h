// An activation request as text, for a machine that never goes online:
// the customer's program (or `vorncrypt activation request`) writes it,
// the customer pastes or mails it, and the vendor's key server reads it
// (`vorncrypt-server activate-offline`). Lines of at most 76 characters,
// so that mail carries them whole:
//
//   VornCrypt activation request
//   name: Ada Lovelace
//   encoding: utf-8
//   machine: 64 hex digits
//   key: the key's first 64 digits
//     the next 64, on lines that start with spaces
//
// A reader takes CR before each LF, spaces around each value, and the key
// in any grouping or case.
#ifndef VORNCRYPT_COMMON_ACTIVATION_REQUEST_H
#define VORNCRYPT_COMMON_ACTIVATION_REQUEST_H

#include <string>

struct ActivationRequest {
    std::string name;  // UTF-8
    std::string encoding = "utf-8";
    std::string machine;  // 64 hex digits
    std::string key;
};

// The text; the name must be one line.
std::string WriteActivationRequest(const ActivationRequest& request);
// Empty when text is a whole request, read into request; else what is
// wrong with it.
std::string ReadActivationRequest(const std::string& text, ActivationRequest& request);

#endif
