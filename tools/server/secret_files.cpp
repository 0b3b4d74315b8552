/*
 * Reads and writes the files that hold order secrets and admin tokens, and looks up what a token
 * may do. ReadOrderSecrets and ReadAdminTokens both take their lines from ReadLines, and then
 * apply their own rules to them. ParseScopes serves the reader and AddTokenLine alike, so a line
 * is added only with scopes the reader accepts. A token is kept as its digest, and ScopesOf hashes
 * the text it is given to compare. Functions that return a string give the reason for a failure,
 * empty for success.
 */
#include "secret_files.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "private_file.h"
#include "secrets.h"
#include "sha256.h"
#include "system_random.h"

namespace {

// Secrets shorter than this are guessable; one a store hands out or
// CreateSecretFile writes is longer.
constexpr size_t kShortestSecret = 16;
constexpr size_t kLongestFile = 1 << 16;

// The file's lines without their line ends; blank lines dropped.
std::string ReadLines(const std::string& path, std::vector<std::string>& lines) {
    // One byte more than is allowed, so a file of 65536 bytes passes while a longer one shows
    // itself by its size.
    std::string bytes(kLongestFile + 1, '\0');
    size_t size = 0;
    const KeyFileResult read = ReadPrivateFile(path.c_str(), bytes.data(), bytes.size(), size);
    std::string problem = FileRefusal("file of secrets", path, read);
    if (problem.empty() && size > kLongestFile) problem = "'" + path + "' is longer than 64 KiB";
    for (size_t at = 0; problem.empty() && at < size;) {
        size_t end = bytes.find('\n', at);
        // The buffer is longer than the content, so a newline found past size is not the file's
        // and the line ends at size.
        if (end == std::string::npos || end > size) end = size;
        std::string line = bytes.substr(at, end - at);
        // Lets a file with Windows line ends give the same secrets.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        // Clears this copy before its memory is released; the one in lines is the caller's to
        // clear.
        Wipe(line.data(), line.size());
        at = end + 1;
    }
    Wipe(bytes.data(), bytes.size());
    return problem;
}

// 32 random bytes become 64 hex digits, which meets the readers' rules on length and spaces. Empty
// when the random source fails, so callers test for that before they write.
std::string FreshSecret() {
    unsigned char bytes[32];
    if (!FillRandom(bytes, sizeof bytes)) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    Wipe(bytes, sizeof bytes);
    return text;
}

std::string Wrote(const std::string& path, const KeyFileResult& result) {
    return result.outcome == KeyFileOutcome::kOk ? std::string()
                                                 : "cannot write '" + path + "': " + result.detail;
}

}  // namespace

std::string FileRefusal(const std::string& what, const std::string& path,
                        const KeyFileResult& result) {
    const std::string quoted = what + " '" + path + "'";
    // There is no default case, so a compiler that checks enum switches can point out a new
    // outcome that has no text here.
    switch (result.outcome) {
        case KeyFileOutcome::kSystemError:
            return "cannot read " + quoted + ": " + result.detail;
        case KeyFileOutcome::kAccessibleByOthers:
            return quoted + " is accessible by others (" + result.detail + "); a " + what +
                   " must be its owner's alone" + (result.remedy.empty() ? "" : ": " + result.remedy);
        case KeyFileOutcome::kNotARegularFile:
            return quoted + " is not a regular file";
        case KeyFileOutcome::kWrongForm:
            return quoted + " is not one: " + result.detail;
        case KeyFileOutcome::kNoPassphrase:
            return quoted + " is encrypted, and its passphrase cannot be had: " + result.detail;
        case KeyFileOutcome::kWrongPassphrase:
            return quoted + " does not open with this passphrase, or its sealed key is damaged";
        case KeyFileOutcome::kNoEncryption:
            return quoted + " is encrypted, which this build cannot read";
        case KeyFileOutcome::kOk:
            break;
    }
    return {};
}

std::string ReadOrderSecrets(const std::string& path, std::vector<std::string>& secrets) {
    std::string problem = ReadLines(path, secrets);
    if (!problem.empty()) return problem;
    // ReadLines appends, so secrets has to come in empty for this count to be the file's.
    if (secrets.empty() || secrets.size() > 2) {
        return "'" + path + "' must hold one or two secrets, one a line";
    }
    for (const std::string& secret : secrets) {
        // A space or tab, even at the end of a line, would silently become part of the secret and
        // no signature would match.
        if (secret.size() < kShortestSecret || secret.find_first_of(" \t") != std::string::npos) {
            return "'" + path + "': a secret is at least 16 characters, without spaces";
        }
    }
    return {};
}

// Combines the names as bits: "read,issue" gives 1 | 2 = 3. Names are compared exactly, so "read,
// issue" fails on " issue". After a failure scopes may hold the names read so far.
std::string ParseScopes(const std::string& text, unsigned& scopes) {
    scopes = 0;
    size_t at = 0;
    // The equal sign gives an empty text, or the end of "read,", one more pass with an empty name,
    // which is refused as unknown.
    while (at <= text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string scope = text.substr(at, end - at);
        if (scope == "read") {
            scopes |= kScopeRead;
        } else if (scope == "issue") {
            scopes |= kScopeIssue;
        } else if (scope == "revoke") {
            scopes |= kScopeRevoke;
        } else if (scope == "metrics") {
            scopes |= kScopeMetrics;
        } else {
            return "unknown scope '" + scope + "' (read, issue, revoke, metrics)";
        }
        at = end + 1;
    }
    return {};
}

std::string ReadAdminTokens(const std::string& path, std::vector<AdminToken>& tokens) {
    std::vector<std::string> lines;
    std::string problem = ReadLines(path, lines);
    for (size_t i = 0; problem.empty() && i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t space = line.find(' ');
        const std::string where = "'" + path + "', line " + std::to_string(i + 1);
        AdminToken token{};
        if (space == std::string::npos) {
            // The length is what follows the first space: "read abcd" has 9 - 4 - 1 = 4
            // characters, too few. A second space is found by the search from space + 1.
            problem = where + ": a line is SCOPES TOKEN";
        } else if (line.size() - space - 1 < kShortestSecret ||
                   line.find_first_of(" \t", space + 1) != std::string::npos) {
            problem = where + ": a token is at least 16 characters, without spaces";
        } else if (!(problem = ParseScopes(line.substr(0, space), token.scopes)).empty()) {
            problem = where + ": " + problem;
        } else {
            Sha256Digest digest;
            // Hashes only the part after the space, just as ScopesOf hashes the bare token; the
            // view avoids another copy of the token in memory.
            if (!Sha256(std::string_view(line).substr(space + 1), digest)) {
                problem = "SHA-256 failed";
            }
            std::copy(digest.begin(), digest.end(), token.digest.begin());
            tokens.push_back(token);
        }
    }
    // Runs after a failure too, as lines may hold tokens by then.
    for (std::string& line : lines) Wipe(line.data(), line.size());
    return problem;
}

unsigned ScopesOf(const std::vector<AdminToken>& tokens, const std::string& token) {
    Sha256Digest digest;
    // Without a digest nothing can be compared, so the token gets no scopes.
    if (!Sha256(token, digest)) return 0;
    unsigned scopes = 0;
    for (const AdminToken& known : tokens) {
        const bool same = CRYPTO_memcmp(known.digest.data(), digest.data(), digest.size()) == 0;
        // There is no early exit, so the time does not tell which entry matched. A token listed
        // twice, with read and with issue, gets both.
        scopes |= same ? known.scopes : 0;
    }
    return scopes;
}

// The result is a file of one line that ReadOrderSecrets accepts as it stands.
std::string CreateSecretFile(const std::string& path) {
    std::string line = FreshSecret();
    if (line.empty()) return "the system's random source failed";
    line += '\n';
    const std::string problem =
        Wrote(path, CreatePrivateFile(path.c_str(), line.data(), line.size()));
    Wipe(line.data(), line.size());
    return problem;
}

std::string AddTokenLine(const std::string& path, const std::string& scopes) {
    unsigned parsed = 0;
    // Done before the file is read, so unknown scopes change nothing. The bits are dropped, since
    // the line is written with the scopes as text.
    std::string problem = ParseScopes(scopes, parsed);
    if (!problem.empty()) return problem;
    std::string bytes(kLongestFile + 1, '\0');
    size_t size = 0;
    const KeyFileResult read = ReadPrivateFile(path.c_str(), bytes.data(), bytes.size(), size);
    // A missing file is known only by its error text, so this relies on detail being exactly what
    // strerror gives for ENOENT; with other wording it would be reported as unreadable instead of
    // created.
    const bool absent = read.outcome == KeyFileOutcome::kSystemError && read.detail == strerror(ENOENT);
    if (!absent && read.outcome != KeyFileOutcome::kOk) return FileRefusal("file of secrets", path, read);
    bytes.resize(absent ? 0 : size);
    // Without this, a last line lacking its newline would run into the new one and spoil both
    // tokens.
    if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
    const std::string token = FreshSecret();
    if (token.empty()) return "the system's random source failed";
    bytes += scopes + " " + token + "\n";
    // The whole content is written again, old lines first, not appended in place.
    problem = Wrote(path, absent ? CreatePrivateFile(path.c_str(), bytes.data(), bytes.size())
                                 : ReplacePrivateFile(path.c_str(), bytes.data(), bytes.size()));
    Wipe(bytes.data(), bytes.size());
    return problem;
}
