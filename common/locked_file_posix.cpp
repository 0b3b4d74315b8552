/*
 * Rewrites a small text file under an exclusive flock, which holds back only programs that take
 * the same lock. ChangeLockedFile opens the file, waits for the lock, reads the text, passes it to
 * the caller's function and writes the result back, each step only if the one before worked. One
 * descriptor serves all of this, and closing it gives up the lock, so it is closed last.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "locked_file.h"

namespace {

std::string SystemError(const std::string& action, const std::string& path) {
    return "cannot " + action + " '" + path + "': " + std::strerror(errno);
}

std::string ReadAll(int fd, std::string& text) {
    char buffer[256];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) != 0) {
        // An interrupted read gives -1 with EINTR, matches neither branch and is simply tried
        // again.
        if (got < 0 && errno != EINTR) return std::strerror(errno);
        if (got > 0) text.append(buffer, static_cast<size_t>(got));
    }
    return {};
}

std::string WriteAll(int fd, const std::string& text) {
    // Reading left the file offset at the end, and ftruncate does not move it. pwrite therefore
    // names its own offsets from 0; a plain write would leave zero bytes in front of the text.
    if (ftruncate(fd, 0) != 0) return std::strerror(errno);
    for (size_t done = 0; done < text.size();) {
        const ssize_t put =
            pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno != EINTR) return std::strerror(errno);
        if (put > 0) done += static_cast<size_t>(put);
    }
    return fsync(fd) == 0 ? std::string() : std::strerror(errno);
}

}  // namespace

std::string ChangeLockedFile(const std::string& path,
                             const std::function<std::string(std::string& text)>& change,
                             bool create) {
    const int fd = open(path.c_str(), O_RDWR | (create ? O_CREAT : 0) | O_CLOEXEC, 0600);
    if (fd < 0) return SystemError("open", path);
    std::string problem;
    int locked;
    while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    std::string text;
    if (locked != 0) {
        problem = SystemError("lock", path);
    } else if (const std::string failed = ReadAll(fd, text); !failed.empty()) {
        problem = "cannot read '" + path + "': " + failed;
    } else if (problem = change(text); problem.empty()) {
        const std::string failed_write = WriteAll(fd, text);
        if (!failed_write.empty()) problem = "cannot write '" + path + "': " + failed_write;
    }
    close(fd);  // and with it the lock
    return problem;
}
