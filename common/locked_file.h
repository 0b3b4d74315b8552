// A small text file that runs of the program change in turn: each holds
// the system's exclusive lock on it while it reads and rewrites it.
#ifndef VORNCRYPT_COMMON_LOCKED_FILE_H
#define VORNCRYPT_COMMON_LOCKED_FILE_H

#include <functional>
#include <string>

// Opens path (when missing, created empty for its owner alone if create
// says so, else refused), waits for the lock, reads it whole and lets
// change replace the text, then writes it back through to the disk.
// change gives empty to go on, or a reason to leave the file as it was.
// Empty when done, else the reason.
std::string ChangeLockedFile(const std::string& path,
                             const std::function<std::string(std::string& text)>& change,
                             bool create = true);

#endif
