// Secret numbers of the host program: drawn from the system's random
// source, kept in a key file only the owner may read, wiped after use.
#ifndef VORNCRYPT_TOOL_SECRETS_H
#define VORNCRYPT_TOOL_SECRETS_H

#include <string>

#include "vorncrypt.h"

// Uniform in 1 .. n-1. False when the system's random source fails.
bool DrawScalar(BigNumber& scalar);
void WipeNumber(BigNumber& number);

enum class KeyFileResult { kOk, kCannotAccess, kWrongForm };

// Creates the file, never overwriting one, readable by its owner only.
KeyFileResult WriteKeyFile(const std::string& path, const BigNumber& private_key);
// The file must hold the key as big-endian hex, in 1 .. n-1, and a newline.
KeyFileResult ReadKeyFile(const std::string& path, BigNumber& private_key);

#endif
