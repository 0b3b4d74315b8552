// The file system's part of key files, one implementation per system: a
// file created for its owner alone, and the reading of one that must be a
// regular file no one else may access.
#ifndef VORNCRYPT_COMMON_PRIVATE_FILE_H
#define VORNCRYPT_COMMON_PRIVATE_FILE_H

#include <cstddef>

#include "key_file.h"

// Creates path, which must not exist yet, and writes all of bytes to it,
// through to the disk. A file that could not be written whole is removed.
KeyFileResult CreatePrivateFile(const char* path, const char* bytes, size_t size);

// Writes bytes to a new file beside path, as CreatePrivateFile does, and
// then puts it in path's place.
KeyFileResult ReplacePrivateFile(const char* path, const char* bytes, size_t size);

// Reads up to capacity bytes. Opening never waits (a FIFO without a writer
// would block for ever), and nothing is read from a file that is not
// regular or that others may access.
KeyFileResult ReadPrivateFile(const char* path, char* bytes, size_t capacity, size_t& size);

// The same for a file anyone may read, such as a public key's: only a
// regular file is read.
KeyFileResult ReadPublicFile(const char* path, char* bytes, size_t capacity, size_t& size);

// Puts a new file that anyone may read in path's place, as
// ReplacePrivateFile does; path need not exist.
KeyFileResult ReplacePublicFile(const char* path, const char* bytes, size_t size);

#endif
