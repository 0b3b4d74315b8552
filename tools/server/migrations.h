// The schema, in versions: each a list of statements, in the dialect of
// each database. A version is applied whole or not at all.
#ifndef VORNCRYPT_SERVER_MIGRATIONS_H
#define VORNCRYPT_SERVER_MIGRATIONS_H

#include <vector>

enum class Dialect { kSqlite, kPostgresql };

// The schema this server works with.
constexpr int kSchemaVersion = 2;

// The statements that bring version - 1 to version; the caller then
// records version in vorncrypt_schema, which version 1 creates.
std::vector<const char*> MigrationTo(int version, Dialect dialect);

#endif
