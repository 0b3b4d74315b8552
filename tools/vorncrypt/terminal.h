// Asking the person at the terminal for a passphrase: the prompt goes to
// the terminal itself (not to standard error, which may be redirected),
// and what is typed is not shown.
#ifndef VORNCRYPT_TOOL_TERMINAL_H
#define VORNCRYPT_TOOL_TERMINAL_H

#include <string>

#include "passphrase.h"

// Empty when passphrase holds the line typed, without its line end; else
// why not (there is no terminal, the line is too long).
std::string AskOnTerminal(const std::string& prompt, Passphrase& passphrase);

#endif
