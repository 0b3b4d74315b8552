// The names a built library exports, read from the library itself rather
// than from the lists the build used, so a mistake in those lists shows.
#ifndef VORNCRYPT_TESTS_EXPORTED_NAMES_H
#define VORNCRYPT_TESTS_EXPORTED_NAMES_H

#include <map>
#include <string>

// Name -> ordinal. On ELF there are no ordinals and every value is 0.
// `library` is the loaded handle (Windows reads the mapped image), `path`
// the file it was loaded from (ELF reads the file).
std::map<std::string, unsigned> ExportedNames(void* library, const char* path);

#endif
