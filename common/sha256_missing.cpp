#include "sha256.h"

// A build without libcrypto (for another processor, or on a machine
// without libssl-dev), where licenses cannot be issued or checked: plain
// keys need no SHA-256.
bool Sha256(std::string_view, Sha256Digest&) { return false; }

bool Sha256Available() { return false; }
