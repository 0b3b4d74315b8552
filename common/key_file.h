// Key files (docs/tool.md), in a regular file that no one but its owner
// may access, each line ended by LF or CRLF. Encrypted, as keygen writes
// them unless told not to: the public key in the clear, then scrypt's
// parameters and salt, then the private key sealed with AES-256-GCM under
// the key scrypt derives from the passphrase:
//
//     public HEX
//     scrypt LOG2N R P SALT
//     aes-256-gcm NONCE SEALED
//
// In the clear: "private " and the private key as big-endian hex, then
// "public " and its public key. A file as 1.x wrote it, the private key's
// line alone, is still read. A public-key file holds the public line
// alone.
#ifndef VORNCRYPT_COMMON_KEY_FILE_H
#define VORNCRYPT_COMMON_KEY_FILE_H

#include <string>

#include "key_encryption.h"
#include "passphrase.h"
#include "vorncrypt.h"

enum class KeyFileOutcome {
    kOk,
    kSystemError,         // detail: the system's reason
    kNotARegularFile,     // a FIFO, a device, a directory
    kAccessibleByOthers,  // detail: who else may access it
    kWrongForm,           // detail: why it is not a key file, or a damaged one
    kNoPassphrase,        // detail: why the passphrase source gave none
    kWrongPassphrase,     // the passphrase does not open it, or its sealed key is damaged
    kNoEncryption,        // an encrypted file, which this build can neither read nor write
};

struct KeyFileResult {
    KeyFileOutcome outcome;
    std::string detail;
    std::string remedy;      // a command that would mend it, where the system has one
    bool unchecked = false;  // read from a 1.x file, which holds no public key to check
    bool encrypted = false;  // read from an encrypted file
};

// Creates the file accessible by its owner only; never replaces one unless
// told to, and then in one step, so that the old file stays whole until
// the new one is. Encrypted under passphrase at cost, or in the clear when
// passphrase is null.
KeyFileResult WriteKeyFile(const char* path, const BigNumber& private_key,
                           const Passphrase* passphrase, bool replace,
                           const ScryptCost& cost = kKeyFileCost);

// Reads the private key and checks it against the public key the file
// holds. Only an encrypted file asks passphrase for its passphrase, once.
KeyFileResult ReadKeyFile(const char* path, const PassphraseSource& passphrase,
                          BigNumber& private_key);

// The public key a file states, read without any passphrase: the public
// line of a key file (of an encrypted one, only its passphrase confirms
// it) or of a public-key file. A file anyone may read is read; a key file
// of 1.x states none (kWrongForm, unchecked set).
KeyFileResult ReadStatedPublicKey(const char* path, BigNumber& public_key);

// Creates or replaces path with a public-key file, which anyone may read;
// a file in its place that is not a public-key file is left as it is.
KeyFileResult WritePublicKeyFile(const char* path, const BigNumber& public_key);

#endif
