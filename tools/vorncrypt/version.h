// The library's version as `vorncrypt --version` prints it, kept in this
// one place. When the public header carries VORNCRYPT_VERSION_MAJOR,
// _MINOR and _PATCH, these three take their values from there.
#ifndef VORNCRYPT_TOOL_VERSION_H
#define VORNCRYPT_TOOL_VERSION_H

constexpr int kLibraryVersionMajor = 1;
constexpr int kLibraryVersionMinor = 0;
constexpr int kLibraryVersionPatch = 0;

#endif
