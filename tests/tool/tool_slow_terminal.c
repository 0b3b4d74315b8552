/* Preloaded into the tool: each write to a terminal returns only after a
 * pause, so that a signal sent as soon as a prompt shows comes before the
 * tool starts to wait for what is typed, the moment a read that is not
 * guarded against it would miss the signal and wait on. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

__attribute__((visibility("default"))) ssize_t write(int fd, const void* data, size_t size) {
    static ssize_t (*real_write)(int, const void*, size_t);
    ssize_t written;
    if (real_write == NULL) {
        *(void**)&real_write = dlsym(RTLD_NEXT, "write");
        if (real_write == NULL) _exit(125);
    }
    written = real_write(fd, data, size);
    if (isatty(fd)) {
        const struct timespec pause = {0, 300 * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
    return written;
}
