/* Loads the library, builds its tables and unloads it without calling
 * VornCrypt_Quit, many times over. Unloading must free the tables: run
 * under a leak checker on Linux; on Windows the process's committed memory
 * must not grow by what the lost tables would add up to. */
#include <stdio.h>

#include "library_loader.h"
#include "vorncrypt.h"

#if defined(_WIN32)
#include <windows.h>

/* Committed private memory of the process, from a walk of its address
 * space: the figure that lost heap blocks make grow. */
static size_t CommittedPrivateBytes(void) {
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
#define ROUNDS 2000
#else
#define ROUNDS 20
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
#if defined(_WIN32)
    {
        const size_t before = CommittedPrivateBytes();
        size_t after;
        for (round = 0; round < ROUNDS; ++round) {
            if (LoadInitUnload(path) != 0) return 1;
        }
        after = CommittedPrivateBytes();
        /* Lost tables would add 128 KiB a round, 250 MiB in all. */
        if (after > before + (size_t)64 * 1024 * 1024) {
            fprintf(stderr, "committed memory grew from %lu to %lu bytes\n", (unsigned long)before,
                    (unsigned long)after);
            return 1;
        }
    }
#else
    for (round = 0; round < ROUNDS; ++round) {
        if (LoadInitUnload(path) != 0) return 1;
    }
#endif
    puts("unloaded cleanly");
    return 0;
}
