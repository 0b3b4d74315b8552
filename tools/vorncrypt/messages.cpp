/*
 * Prints one-line messages to standard error and hands back the exit status that goes with each,
 * so a caller can report and return in one statement. The first error on standard output stays in
 * output_error, which later ones don't overwrite. FinishOutput belongs last: it flushes what is
 * still buffered.
 */
#include "messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

int output_error = 0;

}  // namespace

int UsageError(const std::string& message) {
    std::fprintf(stderr, "vorncrypt: %s\n", message.c_str());
    std::fputs("try 'vorncrypt --help' for usage\n", stderr);
    return kUsageError;
}

int InputError(const std::string& message) {
    std::fprintf(stderr, "vorncrypt: %s\n", message.c_str());
    return kUsageError;
}

int Failure(const std::string& message) {
    std::fprintf(stderr, "vorncrypt: %s\n", message.c_str());
    return kFailure;
}

int RandomSourceFailure() { return Failure("the system's random source failed"); }

void Warning(const std::string& message) {
    std::fprintf(stderr, "vorncrypt: warning: %s\n", message.c_str());
}

void NoteOutputError(int error) {
    if (output_error == 0) output_error = error;
}

bool StandardOutputFailed() {
    // ferror tells only that a write failed; EIO stands in when errno holds no reason.
    if (output_error == 0 && std::ferror(stdout)) output_error = errno != 0 ? errno : EIO;
    return output_error != 0;
}

int FinishOutput(int status) {
    if (std::fflush(stdout) != 0 && output_error == 0) output_error = errno;
    if (StandardOutputFailed()) {
        return Failure(std::string("cannot write standard output: ") + std::strerror(output_error));
    }
    return status;
}
