// Issuing and checking keys in bulk: one name, or one name and its key,
// per line of standard input.
#ifndef VORNCRYPT_TOOL_BATCH_H
#define VORNCRYPT_TOOL_BATCH_H

#include <cstddef>

#include "license_check.h"
#include "license_issue.h"
#include "name_encoding.h"
#include "vorncrypt.h"

// The longest line of input taken, without its line end: far more than
// any name, and a bound on the memory a batch takes.
constexpr size_t kLongestLine = 1 << 16;

struct IssueOptions {
    size_t group = 0;  // digits a group of the key, 0 for none
    bool json = false;
};

// Writes a name<TAB>key line (or a JSON object) for each name, each
// signed with a fresh one-time number. A line that cannot have a key is
// reported with its number and the rest go on: exit status 2. A failed
// write or read stops the batch: 1. Output goes out in whole lines.
int IssueBatch(const BigNumber& private_key, const NameEncoding& encoding,
               const IssueOptions& options);

// Writes a license key as a JSON object for each request of JSON Lines
// (see LicenseIssuer::IssueRequest); exit statuses as IssueBatch's.
int IssueLicenseBatch(LicenseIssuer& issuer);

// Writes a report for each name<TAB>key line: valid or invalid for a plain
// key, the status and fields of a license. Exit status 0 only when all are
// valid, 2 when some line is no name and key, or truncated (a last line
// cut short inside its key), or the input could not be read: never 1,
// which tells of invalid keys.
int CheckBatch(const KeyChecker& checker, const NameEncoding& encoding);

#endif
