/*
 * Fills a fixed buffer with a passphrase from a private file or an open descriptor, and wipes the
 * bytes it no longer needs. Both readers clear the passphrase first, take one line without its
 * end, and refuse an empty result. They differ in how they read: the file comes in one block whose
 * first line is cut out, the descriptor one byte at a time.
 */
#include "passphrase.h"

#include <cerrno>
#include <cstring>

#include "private_file.h"
#include "secrets.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

bool Passphrase::Append(std::string_view bytes) {
    // size_ never exceeds kLongest, so the subtraction cannot wrap, whereas adding the two sizes
    // might.
    if (bytes.size() > kLongest - size_) return false;
    bytes.copy(bytes_ + size_, bytes.size());
    size_ += bytes.size();
    return true;
}

void Passphrase::DropLineEnd() {
    // LF goes before CR, because CR can be last only once LF is gone: "abc\r\n" shrinks from 5
    // bytes to 4, then 3.
    if (size_ > 0 && bytes_[size_ - 1] == '\n') --size_;
    if (size_ > 0 && bytes_[size_ - 1] == '\r') --size_;
}

void Passphrase::Clear() {
    // Wipes the whole buffer, not just size_ bytes, since DropLineEnd lowers size_ and leaves the
    // dropped bytes behind.
    Wipe(bytes_, sizeof bytes_);
    size_ = 0;
}

namespace {

const std::string kTooLong = "it is longer than " + std::to_string(Passphrase::kLongest) + " bytes";

// The bytes up to the first line end (LF or CRLF), which ends the
// passphrase.
std::string TakeFirstLine(std::string_view bytes, Passphrase& passphrase) {
    // Without an LF, find gives npos and substr takes everything. The line is a view into the
    // caller's buffer, so no copy of it needs wiping here.
    std::string_view line = bytes.substr(0, bytes.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!passphrase.Append(line)) return kTooLong;
    return passphrase.Size() == 0 ? "it holds an empty passphrase" : std::string();
}

}  // namespace

std::string ReadPassphraseFile(const char* path, Passphrase& passphrase) {
    passphrase.Clear();
    // Two bytes more than the longest passphrase leave room for its CRLF. They also expose a
    // longer line: 1025 bytes without a line end fit here but are refused by Append.
    char bytes[Passphrase::kLongest + 2];
    size_t size = 0;
    const KeyFileResult read = ReadPrivateFile(path, bytes, sizeof bytes, size);
    std::string problem;
    switch (read.outcome) {
        case KeyFileOutcome::kOk:
            problem = TakeFirstLine(std::string_view(bytes, size), passphrase);
            break;
        case KeyFileOutcome::kAccessibleByOthers:
            problem = "it is accessible by others (" + read.detail +
                      "); a passphrase file must be its owner's alone, as a key file" +
                      (read.remedy.empty() ? "" : ": " + read.remedy);
            break;
        case KeyFileOutcome::kNotARegularFile:
            problem = "it is not a regular file";
            break;
        default:
            problem = read.detail;
            break;
    }
    // Wiped on every outcome, before the function returns.
    Wipe(bytes, sizeof bytes);
    if (!problem.empty()) passphrase.Clear();
    return problem;
}

// Byte by byte, so that nothing past the line end is taken from a pipe
// that may hold more for someone else.
std::string ReadPassphraseDescriptor(int descriptor, Passphrase& passphrase) {
    passphrase.Clear();
    for (;;) {
        char byte = 0;
#if defined(_WIN32)
        const int got = _read(descriptor, &byte, 1);
#else
        const ssize_t got = read(descriptor, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
#endif
        if (got < 0) {
            passphrase.Clear();
            return std::strerror(errno);
        }
        if (got == 0) break;
        if (!passphrase.Append(std::string_view(&byte, 1))) {
            passphrase.Clear();
            return kTooLong;
        }
        // Noted before the wipe, which erases the byte it is judged by.
        const bool line_end = byte == '\n';
        Wipe(&byte, 1);
        if (line_end) break;
    }
    passphrase.DropLineEnd();
    return passphrase.Size() == 0 ? "it holds an empty passphrase" : std::string();
}
