/*
 * Creates, replaces and reads files so that a key is not exposed or left half-written. New files
 * go through CreateFileWith, which either finishes on disk or removes what it made; replacement
 * builds on it by writing a neighbour file and renaming that over the target. Reading opens first
 * and then examines the open descriptor, so the file that was checked is the very file that is
 * read. The public variants share these paths and differ in the mode and in leaving out the check
 * of access rights.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "private_file.h"

namespace {

KeyFileResult Ok() { return {KeyFileOutcome::kOk, {}, {}}; }

KeyFileResult SystemError(int error) {
    return {KeyFileOutcome::kSystemError, std::strerror(error), {}};
}

// The path as one word of a shell's command line.
std::string ShellWord(const char* path) {
    const std::string text = path;
    if (!text.empty() &&
        text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "0123456789/._-+,:@%") == std::string::npos) {
        return text;
    }
    // Inside single quotes the shell takes everything literally except the quote itself, which
    // must be closed, escaped and reopened: it's becomes 'it'\''s'. An empty path becomes '',
    // still one word.
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool WriteAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was taken.
        const ssize_t put = write(fd, bytes, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

KeyFileResult RegularFile(int fd, struct stat& status) {
    if (fstat(fd, &status) != 0) return SystemError(errno);
    if (!S_ISREG(status.st_mode)) return {KeyFileOutcome::kNotARegularFile, {}, {}};
    return Ok();
}

// As ssh does for its keys: any right for the group or for others is one
// too many.
KeyFileResult Examine(int fd) {
    struct stat status;
    KeyFileResult result = RegularFile(fd, status);
    if (result.outcome != KeyFileOutcome::kOk) return result;
    // Mode 0640 leaves 040 under the mask and is refused as "mode 0640"; 0600 and 0400 leave
    // nothing and pass.
    if ((status.st_mode & 077) != 0) {
        char mode[16];
        std::snprintf(mode, sizeof mode, "mode %04o",
                      static_cast<unsigned>(status.st_mode & 07777));
        return {KeyFileOutcome::kAccessibleByOthers, mode, {}};
    }
    return Ok();
}

KeyFileResult ReadAll(int fd, char* bytes, size_t capacity, size_t& size) {
    // A file longer than capacity is cut there without an error; size then equals capacity, so a
    // caller that must notice needs a buffer larger than the longest content it accepts.
    size = 0;
    while (size < capacity) {
        const ssize_t got = read(fd, bytes + size, capacity - size);
        if (got < 0) {
            if (errno == EINTR) continue;
            return SystemError(errno);
        }
        if (got == 0) break;
        size += static_cast<size_t>(got);
    }
    return Ok();
}

// O_EXCL also refuses a symbolic link in the file's place, so nothing is
// ever written through one.
KeyFileResult CreateFileWith(const char* path, mode_t mode, const char* bytes, size_t size) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) return SystemError(errno);
    bool written = WriteAll(fd, bytes, size) && fsync(fd) == 0;
    // Saved at once, because close and unlink may overwrite errno. It counts only when written is
    // false.
    int error = errno;
    // Some file systems report a failed write only at close, so its failure counts as one too.
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        // O_EXCL guarantees that this call created the file, so no earlier file is removed.
        unlink(path);
        return SystemError(error);
    }
    return Ok();
}

KeyFileResult ReplaceFileWith(const char* path, mode_t mode, const char* bytes, size_t size) {
    // The new file lies in the same directory, hence normally on the same file system, where
    // rename swaps it in as one step: "my.key" is written as "my.key.new". If that name is already
    // taken, creation fails and path keeps its old content.
    const std::string written = std::string(path) + ".new";
    KeyFileResult result = CreateFileWith(written.c_str(), mode, bytes, size);
    if (result.outcome != KeyFileOutcome::kOk) {
        result.detail = "'" + written + "': " + result.detail;  // a file left by another run
        return result;
    }
    if (rename(written.c_str(), path) != 0) {
        // The reason is taken before unlink can change errno.
        result = SystemError(errno);
        unlink(written.c_str());
    }
    return result;
}

}  // namespace

KeyFileResult CreatePrivateFile(const char* path, const char* bytes, size_t size) {
    return CreateFileWith(path, 0600, bytes, size);
}

KeyFileResult ReplacePrivateFile(const char* path, const char* bytes, size_t size) {
    return ReplaceFileWith(path, 0600, bytes, size);
}

KeyFileResult ReplacePublicFile(const char* path, const char* bytes, size_t size) {
    return ReplaceFileWith(path, 0644, bytes, size);
}

// O_NONBLOCK makes opening a FIFO return at once; on a regular file it
// changes nothing.
KeyFileResult ReadPrivateFile(const char* path, char* bytes, size_t capacity, size_t& size) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return SystemError(errno);
    KeyFileResult result = Examine(fd);
    // size is set only if the file passes the examination; on an earlier failure it keeps the
    // caller's value.
    if (result.outcome == KeyFileOutcome::kOk) result = ReadAll(fd, bytes, capacity, size);
    if (result.outcome == KeyFileOutcome::kAccessibleByOthers) {
        result.remedy = "chmod 600 " + ShellWord(path);
    }
    close(fd);
    return result;
}

KeyFileResult ReadPublicFile(const char* path, char* bytes, size_t capacity, size_t& size) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return SystemError(errno);
    struct stat status;
    KeyFileResult result = RegularFile(fd, status);
    if (result.outcome == KeyFileOutcome::kOk) result = ReadAll(fd, bytes, capacity, size);
    close(fd);
    return result;
}
