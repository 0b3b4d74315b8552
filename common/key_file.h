// Key files: two lines, "private " and the private key as big-endian
// hex, then "public " and its public key, each with a line end (LF or
// CRLF), in a regular file that no one but its owner may access. A file
// as 1.x wrote it, the private key's line alone, is still read.
#ifndef VORNCRYPT_COMMON_KEY_FILE_H
#define VORNCRYPT_COMMON_KEY_FILE_H

#include <string>

#include "vorncrypt.h"

enum class KeyFileOutcome {
    kOk,
    kSystemError,         // detail: the system's reason
    kNotARegularFile,     // a FIFO, a device, a directory
    kAccessibleByOthers,  // detail: who else may access it
    kWrongForm,           // detail: why it is not a key file, or a damaged one
};

struct KeyFileResult {
    KeyFileOutcome outcome;
    std::string detail;
    std::string remedy;  // a command that would mend it, where the system has one
    bool unchecked = false;  // read from a 1.x file, which holds no public key to check
};

// Creates the file accessible by its owner only; never replaces one unless
// told to, and then in one step, so that the old file stays whole until
// the new one is.
KeyFileResult WriteKeyFile(const char* path, const BigNumber& private_key, bool replace);
KeyFileResult ReadKeyFile(const char* path, BigNumber& private_key);

#endif
