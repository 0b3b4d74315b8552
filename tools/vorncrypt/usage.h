// The usage texts: an overview of the commands, and each command's forms
// and options, as help, --help and -h print them.
#ifndef VORNCRYPT_TOOL_USAGE_H
#define VORNCRYPT_TOOL_USAGE_H

#include <string>

const char* Overview();
// Null for a name that is no command.
const char* UsageOf(const std::string& command);

#endif
