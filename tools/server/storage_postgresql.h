// The storage in a PostgreSQL database that several instances share.
#ifndef VORNCRYPT_SERVER_STORAGE_POSTGRESQL_H
#define VORNCRYPT_SERVER_STORAGE_POSTGRESQL_H

#include <memory>
#include <string>
#include <vector>

#include "storage.h"

// connections: how many the instance keeps open at most.
std::unique_ptr<Storage> OpenPostgresql(const std::string& url, int connections, bool migrate,
                                        std::vector<int>& applied, std::string& problem);

#endif
