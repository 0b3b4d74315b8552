// The storage in one SQLite file.
#ifndef VORNCRYPT_SERVER_STORAGE_SQLITE_H
#define VORNCRYPT_SERVER_STORAGE_SQLITE_H

#include <memory>
#include <string>
#include <vector>

#include "storage.h"

// Opens the database at path for use, or returns null and leaves the reason in problem.
std::unique_ptr<Storage> OpenSqlite(const std::string& path, bool migrate,
                                    std::vector<int>& applied, std::string& problem);

#endif
