#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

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

void ReportBrokenPipesAsErrors() { std::signal(SIGPIPE, SIG_IGN); }

long ReadStandardInput(char* bytes, size_t size) {
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, bytes, size);
        if (got >= 0 || errno != EINTR) return static_cast<long>(got);
    }
}

namespace {

// Part of a write reached the file before the disk filled up (or the file
// reached its size limit). It is cut off again unless another process has
// appended since, whose lines must stay.
void TakeBack(off_t start, off_t reached) {
    struct stat status;
    if (fstat(STDOUT_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) return;
    if (status.st_size != reached) return;
    // Should it fail, the write's own error is still the one reported.
    static_cast<void>(ftruncate(STDOUT_FILENO, start) == 0);
}

}  // namespace

// write(2) on a regular file goes out whole unless the disk fills or the
// process is killed between two pages; with O_APPEND, the kernel puts each
// write at the end as one piece, so processes appending to one file never
// mix their lines.
int WriteStandardOutput(const char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t put = write(STDOUT_FILENO, bytes + done, size - done);
        if (put > 0) {
            done += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        const int error = put < 0 ? errno : EIO;
        if (done > 0) {
            const off_t reached = lseek(STDOUT_FILENO, 0, SEEK_CUR);
            if (reached >= static_cast<off_t>(done)) {
                TakeBack(reached - static_cast<off_t>(done), reached);
            }
        }
        return error;
    }
    return 0;
}
