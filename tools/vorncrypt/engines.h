// Why VornCrypt_Init failed: memory ran out, or VORNCRYPT_ENGINE names an
// engine that this processor or build lacks, which the message then names
// beside the ones it has.
#ifndef VORNCRYPT_TOOL_ENGINES_H
#define VORNCRYPT_TOOL_ENGINES_H

#include <string>

std::string InitFailure();

#endif
