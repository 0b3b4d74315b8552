// Key files: the private key as big-endian hex and a line end (LF or
// CRLF; a file written by hand may lack it), in a regular file that no one
// but its owner may access.
#ifndef VORNCRYPT_TOOL_KEY_FILE_H
#define VORNCRYPT_TOOL_KEY_FILE_H

#include <string>

#include "vorncrypt.h"

enum class KeyFileOutcome {
    kOk,
    kSystemError,         // detail: the system's reason
    kNotARegularFile,     // a FIFO, a device, a directory
    kAccessibleByOthers,  // detail: who else may access it
    kWrongForm,           // detail: why it is not one line of hex holding a number in 1 .. n-1
};

struct KeyFileResult {
    KeyFileOutcome outcome;
    std::string detail;
    std::string remedy;  // a command that would mend it, where the system has one
};

// Creates the file, never replacing one, accessible by its owner only.
KeyFileResult WriteKeyFile(const char* path, const BigNumber& private_key);
KeyFileResult ReadKeyFile(const char* path, BigNumber& private_key);

#endif
