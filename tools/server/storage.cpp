/*
 * Chooses the database by the url's prefix and leaves the opening to that database's own function.
 */
#include "storage.h"

#include "storage_postgresql.h"
#include "storage_sqlite.h"

std::unique_ptr<Storage> OpenStorage(const std::string& url, int connections, bool migrate,
                                     std::vector<int>& applied, std::string& problem) {
    const std::string sqlite = "sqlite:";
    // A bare "sqlite:" without a path falls through to the problem below. The connections count is
    // not used for SQLite.
    if (url.compare(0, sqlite.size(), sqlite) == 0 && url.size() > sqlite.size()) {
        return OpenSqlite(url.substr(sqlite.size()), migrate, applied, problem);
    }
    // 13 and 11 are the prefixes' lengths.
    if (url.compare(0, 13, "postgresql://") == 0 || url.compare(0, 11, "postgres://") == 0) {
        return OpenPostgresql(url, connections, migrate, applied, problem);
    }
    problem = "--db takes sqlite:PATH or postgresql://...";
    return nullptr;
}
