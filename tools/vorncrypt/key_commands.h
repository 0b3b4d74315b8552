// The commands on key files: keygen, pubkey and passphrase, and the
// reading of a key file for the others, asking its passphrase where the
// options say.
#ifndef VORNCRYPT_TOOL_KEY_COMMANDS_H
#define VORNCRYPT_TOOL_KEY_COMMANDS_H

#include <functional>
#include <string>

#include "command_line.h"
#include "key_file.h"
#include "vorncrypt.h"

int KeyGen(const Arguments& arguments);
int PublicKey(const Arguments& arguments);
int ChangePassphrase(const Arguments& arguments);

// Runs use on the private key of the key file that the first argument
// names, and wipes the key afterwards; a key file that cannot be read is
// reported instead. A 1.x file, which cannot show damage, is used with a
// warning that says how to add its public key.
int WithKeyFile(const Arguments& arguments,
                const std::function<int(const BigNumber& private_key)>& use);

// The public key PUBLIC names: its hex, or a file that holds it (a key
// file, a public-key file). Empty when read and usable, else the reason.
std::string ReadPublicArgument(const std::string& argument, BigNumber& public_key);

#endif
