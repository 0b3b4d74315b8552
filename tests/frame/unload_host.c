/* Loads the library, builds its tables and unloads it without calling
 * VornCrypt_Quit, many times over. Unloading must free the tables: the
 * memory the process holds must not grow by what the lost tables would add
 * up to, as the system counts it (committed memory on Windows, what malloc
 * has handed out with the GNU C library). On Linux a leak checker watches as
 * well where there is one for the build (valgrind, or the sanitizers' own). */
#include <stdio.h>

#include "library_loader.h"
#include "vorncrypt.h"

#if defined(_WIN32)
#include <windows.h>

/* Committed private memory of the process, from a walk of its address
 * space: the figure that lost heap blocks make grow. */
static size_t HeldBytes(void) {
    size_t total = 0;
    MEMORY_BASIC_INFORMATION region;
    const char* address = NULL;
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        address = (const char*)region.BaseAddress + region.RegionSize;
        if (address == NULL) break;
    }
    return total;
}
/* Lost tables would add 128 KiB a round, 250 MiB in all. */
#define ROUNDS 2000
#define GROWTH_LIMIT ((size_t)64 * 1024 * 1024)
#else
#include <malloc.h>

/* What malloc has handed out and not had back, from its heap and in blocks
 * of their own mapping (the tables are large enough for one). */
static size_t HeldBytes(void) {
    const struct mallinfo2 held = mallinfo2();
    return held.uordblks + held.hblkhd;
}
/* Lost tables would add 128 KiB a round, 2.5 MiB in all; few rounds keep
 * the run short under valgrind. */
#define ROUNDS 20
#define GROWTH_LIMIT ((size_t)1024 * 1024)
#endif

typedef int32_t(VORNCRYPT_CALL* InitFunction)(void);

static int LoadInitUnload(const char* path) {
    void* library = HostOpen(path);
    InitFunction init;
    if (library == NULL) {
        fprintf(stderr, "cannot load %s\n", path);
        return 1;
    }
    init = (InitFunction)HostSymbol(library, "VornCrypt_Init");
    if (init == NULL || init() != 0) {
        fprintf(stderr, "VornCrypt_Init failed\n");
        return 1;
    }
    return HostClose(library);
}

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : VORNCRYPT_LIBRARY_PATH;
    int round;
    if (LoadInitUnload(path) != 0) return 1;
    {
        const size_t before = HeldBytes();
        size_t after;
        for (round = 0; round < ROUNDS; ++round) {
            if (LoadInitUnload(path) != 0) return 1;
        }
        after = HeldBytes();
        if (after > before + GROWTH_LIMIT) {
            fprintf(stderr, "held memory grew from %lu to %lu bytes\n", (unsigned long)before,
                    (unsigned long)after);
            return 1;
        }
    }
    puts("unloaded cleanly");
    return 0;
}
