#include <sys/stat.h>
#include <unistd.h>

#include "host_process.h"

// Arguments arrive as the bytes that were typed, which on a UTF-8 system
// are UTF-8 already, and standard input is never translated.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void ReadStandardInputAsBytes() {}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

int64_t StandardInputSize() {
    struct stat status;
    if (fstat(STDIN_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return status.st_size;
}
