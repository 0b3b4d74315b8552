// The order secrets and admin tokens, each read from a file that only its
// owner may access (a systemd credential is one), never from the command
// line. Tokens are kept as their SHA-256 digests alone.
#ifndef VORNCRYPT_SERVER_SECRET_FILES_H
#define VORNCRYPT_SERVER_SECRET_FILES_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "key_file.h"

// Why a file of secrets (or the key file: what names it) was refused;
// empty for one read.
std::string FileRefusal(const std::string& what, const std::string& path,
                        const KeyFileResult& result);

// What a token lets its holder do.
enum Scope : unsigned {
    kScopeRead = 1,     // look keys up
    kScopeIssue = 2,    // issue keys by hand
    kScopeRevoke = 4,   // revoke and take revocations back
    kScopeMetrics = 8,  // read /metrics
};

struct AdminToken {
    std::array<uint8_t, 32> digest;
    unsigned scopes;
};

// One or two secrets, one a line: two while a vendor rotates them.
std::string ReadOrderSecrets(const std::string& path, std::vector<std::string>& secrets);
// One token a line as SCOPES TOKEN, the scopes joined by commas.
std::string ReadAdminTokens(const std::string& path, std::vector<AdminToken>& tokens);

// The scopes of the token whose text this is; 0 for none. Every token is
// compared, in constant time.
unsigned ScopesOf(const std::vector<AdminToken>& tokens, const std::string& token);

// A new file of one fresh secret, 64 hex digits, for its owner alone.
std::string CreateSecretFile(const std::string& path);
// A line of a fresh token with the scopes added to the file (created for
// its owner alone when there is none).
std::string AddTokenLine(const std::string& path, const std::string& scopes);

// Each empty when taken, else the reason.
std::string ParseScopes(const std::string& text, unsigned& scopes);

#endif
