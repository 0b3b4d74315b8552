/* Loading the built library at run time, the way a host program does. */
#ifndef VORNCRYPT_COMMON_LIBRARY_LOADER_H
#define VORNCRYPT_COMMON_LIBRARY_LOADER_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*HostFunction)(void);

/* NULL when the library cannot be loaded. */
void* HostOpen(const char* path);
/* NULL when the name is not exported. */
HostFunction HostSymbol(void* library, const char* name);
/* Windows only; NULL elsewhere or when the ordinal is not exported. */
HostFunction HostSymbolByOrdinal(void* library, unsigned ordinal);
/* 0 on success. */
int HostClose(void* library);

#ifdef __cplusplus
}
#endif

#endif
