#include "sha256.h"

// A build for a processor without libcrypto, where licenses cannot be
// issued or checked: plain keys need no SHA-256.
bool Sha256(std::string_view, Sha256Digest&) { return false; }
