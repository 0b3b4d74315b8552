#include <sys/random.h>

#include <cerrno>

#include "system_random.h"

// getrandom waits until the kernel's pool is seeded and never fails for
// want of file descriptors, which reading /dev/urandom could.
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
