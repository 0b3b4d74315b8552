// What the program takes from the system it runs on, one implementation
// per system: its arguments as UTF-8, and its standard streams.
#ifndef VORNCRYPT_TOOL_HOST_PROCESS_H
#define VORNCRYPT_TOOL_HOST_PROCESS_H

#include <cstdint>
#include <string>
#include <vector>

// The command line, program name first, each argument in UTF-8 whatever
// the system's own character set.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Standard input as bytes, untranslated: lines may end in LF or CRLF.
void ReadStandardInputAsBytes();

bool StandardErrorIsTerminal();

// The size of standard input when it is a regular file, else -1.
int64_t StandardInputSize();

#endif
