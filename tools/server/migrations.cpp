#include "migrations.h"

namespace {

// Version 1: orders, keys, used signatures and the revocation list. Times
// are seconds since 1970 in both databases; serials come from a sequence
// in PostgreSQL and from a one-row table in SQLite, whose writer is one.
std::vector<const char*> Version1(Dialect dialect) {
    const bool sqlite = dialect == Dialect::kSqlite;
    std::vector<const char*> statements = {
        "CREATE TABLE vorncrypt_schema (version INTEGER NOT NULL)",
        "CREATE TABLE orders (id TEXT PRIMARY KEY, request TEXT NOT NULL, received BIGINT NOT NULL)",
        sqlite ? "CREATE TABLE keys (id INTEGER PRIMARY KEY, order_id TEXT REFERENCES orders (id), "
                 "place INTEGER NOT NULL, serial BIGINT UNIQUE, name TEXT NOT NULL, "
                 "cooked_name TEXT NOT NULL, encoding TEXT NOT NULL, key_text TEXT NOT NULL, "
                 "product INTEGER, edition INTEGER, features INTEGER, expiry INTEGER, "
                 "seats INTEGER, issued BIGINT NOT NULL, revoked BIGINT, revoked_reason TEXT)"
               : "CREATE TABLE keys (id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                 "order_id TEXT REFERENCES orders (id), "
                 "place INTEGER NOT NULL, serial BIGINT UNIQUE, name TEXT NOT NULL, "
                 "cooked_name TEXT NOT NULL, encoding TEXT NOT NULL, key_text TEXT NOT NULL, "
                 "product INTEGER, edition INTEGER, features INTEGER, expiry INTEGER, "
                 "seats INTEGER, issued BIGINT NOT NULL, revoked BIGINT, revoked_reason TEXT)",
        "CREATE INDEX keys_by_order ON keys (order_id, place)",
        "CREATE INDEX keys_by_name ON keys (cooked_name)",
        "CREATE INDEX keys_by_issued ON keys (issued)",
        "CREATE INDEX keys_revoked ON keys (serial) WHERE revoked IS NOT NULL",
        "CREATE TABLE used_signatures (signature TEXT PRIMARY KEY, forget_after BIGINT NOT NULL)",
        "CREATE INDEX used_signatures_by_time ON used_signatures (forget_after)",
        "CREATE TABLE revocation_list (id INTEGER PRIMARY KEY CHECK (id = 1), "
        "revision BIGINT NOT NULL, minute BIGINT NOT NULL, list TEXT NOT NULL)",
    };
    if (sqlite) {
        statements.push_back("CREATE TABLE license_serials (next BIGINT NOT NULL)");
        statements.push_back("INSERT INTO license_serials VALUES (1)");
    } else {
        statements.push_back(
            "CREATE SEQUENCE license_serials MINVALUE 1 MAXVALUE 4294967295 NO CYCLE");
    }
    return statements;
}

// Version 2: activations. Each machine holds at most one seat of a
// license and each seat at most one machine; a seat whose lease ended
// (or that its machine gave back) keeps its row until another machine
// takes it over, so that a license's seats are numbered 1 .. its next
// seat in seat_locks, whose row its activations lock. Deactivations are
// kept for the churn limit. Lease ends are minutes since 1970, as tokens
// carry them.
std::vector<const char*> Version2() {
    return {
        "CREATE TABLE activations (serial BIGINT NOT NULL, machine TEXT NOT NULL, "
        "seat INTEGER NOT NULL, first_activated BIGINT NOT NULL, last_renewed BIGINT NOT NULL, "
        "lease_end BIGINT NOT NULL, PRIMARY KEY (serial, machine), UNIQUE (serial, seat))",
        "CREATE INDEX activations_by_lease ON activations (serial, lease_end)",
        "CREATE TABLE seat_locks (serial BIGINT PRIMARY KEY, next_seat INTEGER NOT NULL)",
        "CREATE TABLE deactivations (serial BIGINT NOT NULL, deactivated BIGINT NOT NULL)",
        "CREATE INDEX deactivations_by_license ON deactivations (serial, deactivated)",
    };
}

}  // namespace

std::vector<const char*> MigrationTo(int version, Dialect dialect) {
    if (version == 1) return Version1(dialect);
    if (version == 2) return Version2();
    return {};
}
