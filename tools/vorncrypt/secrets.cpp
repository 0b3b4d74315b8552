/*
 * Draws private numbers from the kernel's random source and stores or loads them as one line of
 * hex. Drawing and loading share InScalarRange, so a number that either hands back as good has
 * passed the same 1 .. n-1 test. That test compares normalised numbers, which is why a draw drops
 * its leading zero words first. Secret bytes are cleared with explicit_bzero, which the optimiser
 * may not remove as a dead store.
 */
#include "secrets.h"

#include <fcntl.h>
#include <string.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

#include "numbers.h"

namespace {

constexpr int kOrderBits = 241;
constexpr size_t kLongestKeyFile = 80;

bool FillRandom(unsigned char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t got = getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool InScalarRange(const BigNumber& number) {
    return !IsZero(number) && Compare(number, BasePointOrder()) < 0;
}

}  // namespace

void WipeNumber(BigNumber& number) { explicit_bzero(&number, sizeof number); }

// Rejection sampling: draw 241 bits until the value lands in 1 .. n-1. As
// n is just above 2^240, about half of all draws are kept.
bool DrawScalar(BigNumber& scalar) {
    BigNumber candidate{};
    do {
        unsigned char bytes[2 * 16];
        if (!FillRandom(bytes, sizeof bytes)) return false;
        for (int i = 0; i < 16; ++i) {
            candidate.word[1 + i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        }
        explicit_bzero(bytes, sizeof bytes);
        // Words 1 to 15 hold 240 bits, so 241 - 240 leaves one bit and a mask of 1: the top word
        // becomes 0 or 1. Without the mask nearly every draw would be refused.
        candidate.word[16] &= (1u << (kOrderBits - 240)) - 1;
        int count = 16;
        while (count > 0 && candidate.word[count] == 0) --count;
        candidate.word[0] = static_cast<uint16_t>(count);
    } while (!InScalarRange(candidate));
    scalar = candidate;
    WipeNumber(candidate);
    return true;
}

KeyFileResult WriteKeyFile(const std::string& path, const BigNumber& private_key) {
    // O_EXCL makes an existing path fail here, and the mode is set at creation, so the file is at
    // no moment open to others.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return KeyFileResult::kCannotAccess;
    std::string text = FormatHex(private_key) + "\n";
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    explicit_bzero(&text[0], text.size());
    const bool closed = close(fd) == 0;
    // A short write counts as a failure, and close may report a write error late. The partial file
    // is removed, or O_EXCL would refuse the next try.
    if (!written || !closed) {
        unlink(path.c_str());
        return KeyFileResult::kCannotAccess;
    }
    return KeyFileResult::kOk;
}

KeyFileResult ReadKeyFile(const std::string& path, BigNumber& private_key) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return KeyFileResult::kCannotAccess;
    // One byte more than the limit: a read that fills all 81 shows that the file is too long.
    char buffer[kLongestKeyFile + 1];
    size_t size = 0;
    for (;;) {
        const ssize_t got = read(fd, buffer + size, sizeof buffer - size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        size += static_cast<size_t>(got);
        if (size == sizeof buffer) break;
    }
    close(fd);
    std::string text(buffer, size);
    explicit_bzero(buffer, sizeof buffer);
    KeyFileResult result = KeyFileResult::kWrongForm;
    if (size <= kLongestKeyFile && !text.empty() && text.back() == '\n') {
        text.pop_back();
        if (ParseHex(text, private_key) && InScalarRange(private_key)) result = KeyFileResult::kOk;
    }
    if (!text.empty()) explicit_bzero(&text[0], text.size());
    return result;
}
