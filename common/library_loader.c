#include "library_loader.h"

#include <string.h>

#if defined(_WIN32)
#include <windows.h>

void* HostOpen(const char* path) { return (void*)LoadLibraryA(path); }

HostFunction HostSymbol(void* library, const char* name) {
    return (HostFunction)GetProcAddress((HMODULE)library, name);
}

HostFunction HostSymbolByOrdinal(void* library, unsigned ordinal) {
    return (HostFunction)GetProcAddress((HMODULE)library, MAKEINTRESOURCEA(ordinal));
}

int HostClose(void* library) { return FreeLibrary((HMODULE)library) ? 0 : 1; }

#else
#include <dlfcn.h>

void* HostOpen(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }

HostFunction HostSymbol(void* library, const char* name) {
    /* ISO C has no cast from an object pointer to a function pointer; POSIX
     * guarantees the representations agree, so copy the bits. */
    void* address = dlsym(library, name);
    HostFunction function;
    memcpy(&function, &address, sizeof function);
    return function;
}

HostFunction HostSymbolByOrdinal(void* library, unsigned ordinal) {
    (void)library;
    (void)ordinal;
    return NULL;
}

int HostClose(void* library) { return dlclose(library); }

#endif
