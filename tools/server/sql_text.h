// The statements of the routes' transactions, one text for both
// databases: parameters are written $1, $2, ..., which SQLite takes as
// well as PostgreSQL does.
#ifndef VORNCRYPT_SERVER_SQL_TEXT_H
#define VORNCRYPT_SERVER_SQL_TEXT_H

namespace sql {

constexpr const char kSchemaVersion[] = "SELECT version FROM vorncrypt_schema";
constexpr const char kUseSignature[] =
    "INSERT INTO used_signatures (signature, forget_after) VALUES ($1, $2) "
    "ON CONFLICT (signature) DO NOTHING";
constexpr const char kForgetSignatures[] = "DELETE FROM used_signatures WHERE forget_after < $1";
constexpr const char kClaimOrder[] =
    "INSERT INTO orders (id, request, received) VALUES ($1, $2, $3) ON CONFLICT (id) DO NOTHING";
constexpr const char kOrderRequest[] = "SELECT request FROM orders WHERE id = $1";
constexpr const char kInsertKey[] =
    "INSERT INTO keys (order_id, place, serial, name, cooked_name, encoding, key_text, product, "
    "edition, features, expiry, seats, issued) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13) RETURNING id";
// The columns every query of keys reads, in KeyRecord's order.
#define VORNCRYPT_KEY_COLUMNS                                                                  \
    "SELECT id, order_id, place, serial, name, encoding, key_text, product, edition, features, " \
    "expiry, seats, issued, revoked, revoked_reason FROM keys "
constexpr const char kKeysOfOrder[] =
    VORNCRYPT_KEY_COLUMNS "WHERE order_id = $1 AND id > $2 ORDER BY place LIMIT $3";
constexpr const char kKeysOfSerial[] =
    VORNCRYPT_KEY_COLUMNS "WHERE serial = $1 AND id > $2 ORDER BY id LIMIT $3";
constexpr const char kKeysOfName[] =
    VORNCRYPT_KEY_COLUMNS "WHERE cooked_name = $1 AND id > $2 ORDER BY id LIMIT $3";
constexpr const char kKeysIssued[] =
    VORNCRYPT_KEY_COLUMNS "WHERE issued >= $1 AND issued < $2 AND id > $3 ORDER BY id LIMIT $4";
#undef VORNCRYPT_KEY_COLUMNS
constexpr const char kSetRevoked[] =
    "UPDATE keys SET revoked = $2, revoked_reason = $3 WHERE serial = $1";
constexpr const char kRevokedSerials[] =
    "SELECT serial FROM keys WHERE revoked IS NOT NULL ORDER BY serial";
constexpr const char kSaveList[] =
    "INSERT INTO revocation_list (id, revision, minute, list) VALUES (1, $1, $2, $3) "
    "ON CONFLICT (id) DO UPDATE SET revision = $1, minute = $2, list = $3";

constexpr const char kRevoked[] =
    "SELECT 1 FROM keys WHERE serial = $1 AND revoked IS NOT NULL";
// The row of a license's seats, locked by the update of a conflict, and
// the seat after the last it gave.
constexpr const char kLockSeats[] =
    "INSERT INTO seat_locks (serial, next_seat) VALUES ($1, 1) "
    "ON CONFLICT (serial) DO UPDATE SET serial = excluded.serial RETURNING next_seat";
#define VORNCRYPT_ACTIVATION_COLUMNS \
    "SELECT serial, machine, seat, first_activated, last_renewed, lease_end FROM activations "
constexpr const char kActivations[] =
    VORNCRYPT_ACTIVATION_COLUMNS "WHERE serial = $1 ORDER BY seat";
constexpr const char kActivationOf[] =
    VORNCRYPT_ACTIVATION_COLUMNS "WHERE serial = $1 AND machine = $2";
#undef VORNCRYPT_ACTIVATION_COLUMNS
// A seat whose lease ended, found by the index on lease ends: asking for
// the lowest would make SQLite walk every seat of the license instead.
constexpr const char kEndedSeat[] =
    "SELECT seat FROM activations WHERE serial = $1 AND lease_end <= $2 AND seat <= $3 LIMIT 1";
constexpr const char kHeldSeats[] =
    "SELECT count(*) FROM activations WHERE serial = $1 AND lease_end > $2";
// The machine's own seat, or one whose lease ended: a seat whose lease
// holds is never taken from its machine.
constexpr const char kTakeSeat[] =
    "UPDATE activations SET machine = $3, first_activated = $4, last_renewed = $5, "
    "lease_end = $6 WHERE serial = $1 AND seat = $2 AND (machine = $3 OR lease_end <= $7)";
constexpr const char kNewSeat[] =
    "INSERT INTO activations (serial, machine, seat, first_activated, last_renewed, lease_end) "
    "VALUES ($1, $2, $3, $4, $5, $6)";
constexpr const char kSeatGiven[] =
    "UPDATE seat_locks SET next_seat = $2 + 1 WHERE serial = $1 AND next_seat <= $2";
constexpr const char kEndLease[] =
    "UPDATE activations SET lease_end = 0 WHERE serial = $1 AND machine = $2 AND lease_end > $3";
constexpr const char kRecordDeactivation[] =
    "INSERT INTO deactivations (serial, deactivated) VALUES ($1, $2)";
constexpr const char kDeactivations[] =
    "SELECT deactivated FROM deactivations WHERE serial = $1 AND deactivated >= $2 "
    "ORDER BY deactivated";

}  // namespace sql

#endif
