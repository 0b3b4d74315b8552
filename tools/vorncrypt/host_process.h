// What the program takes from the system it runs on, one implementation
// per system: its arguments as UTF-8, and its standard streams.
#ifndef VORNCRYPT_TOOL_HOST_PROCESS_H
#define VORNCRYPT_TOOL_HOST_PROCESS_H

#include <cstddef>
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

// A closed pipe is an error that write reports (EPIPE), not a signal that
// ends the program unheard.
void ReportBrokenPipesAsErrors();

// Up to size bytes of standard input, as many as are there without
// waiting for more: 0 at its end, -1 with errno set on an error.
long ReadStandardInput(char* bytes, size_t size);

// All of bytes to standard output in one write where the system allows:
// 0, or the system's error. Where standard output is a regular file, a
// write that fails part-way is taken back, so that the file ends where it
// did before.
int WriteStandardOutput(const char* bytes, size_t size);

#endif
