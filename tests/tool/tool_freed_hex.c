/* Preloaded into the host program by tool_test.sh. Every block handed to
 * free() is searched for runs of 16 or more hex digits before it goes, and
 * each run is appended to the file named by VORNCRYPT_FREED_HEX_LOG; the
 * test then looks for pieces of the private key among them. The hex of a
 * secret left in freed heap memory outlives the program's own wiping. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

void __libc_free(void* memory);

enum { kShortestRun = 16 };

static int IsHexDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/* Nothing here may allocate: it runs inside free(). */
static void Record(const unsigned char* run, size_t length) {
    const char* log = getenv("VORNCRYPT_FREED_HEX_LOG");
    if (log == NULL) return;
    const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ssize_t ignored = write(fd, run, length);
    ignored = write(fd, "\n", 1);
    (void)ignored;
    close(fd);
}

/* Visible, although the project hides symbols by default: this one is the
 * point of the library. */
__attribute__((visibility("default"))) void free(void* memory) {
    if (memory != NULL) {
        const unsigned char* bytes = memory;
        const size_t size = malloc_usable_size(memory);
        size_t start = 0;
        for (size_t i = 0; i <= size; ++i) {
            if (i < size && IsHexDigit(bytes[i])) continue;
            if (i - start >= kShortestRun) Record(bytes + start, i - start);
            start = i + 1;
        }
    }
    __libc_free(memory);
}
