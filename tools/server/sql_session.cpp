/*
 * Carries out the routes' transactions as SQL over one SqlSession, and brings a database to this
 * server's schema. SqlTransaction neither begins nor commits: its caller has opened the
 * transaction and ends it, so a DatabaseError thrown by a statement passes through to that caller.
 * Results arrive as optional text and are turned into records by column position. Both databases
 * share the statements of sql_text.h; only serials, the lock on the list and the migrations ask
 * which dialect they run on.
 */
#include "sql_session.h"

#include <cstdlib>

#include "issuing.h"
#include "sql_text.h"

namespace {

// A null column reads as 0, which is how a key that was not revoked gets its revoked time of 0.
int64_t Number(const std::optional<std::string>& text) {
    return text ? std::strtoll(text->c_str(), nullptr, 10) : 0;
}

// The indexes follow the column list that the key queries share in sql_text.h; a column added or
// moved there must be moved here too.
KeyRecord RecordOf(const SqlRow& row) {
    KeyRecord key;
    key.id = Number(row[0]);
    key.order = row[1].value_or("");
    key.place = static_cast<int>(Number(row[2]));
    // Taken from the column being null, not from the number, since Number gives 0 both for a null
    // and for a serial of 0.
    key.license = row[3].has_value();
    key.fields.serial = static_cast<uint32_t>(Number(row[3]));
    key.name = row[4].value_or("");
    key.encoding = row[5].value_or("");
    key.key = row[6].value_or("");
    key.fields.product = static_cast<uint16_t>(Number(row[7]));
    key.fields.edition = static_cast<uint8_t>(Number(row[8]));
    key.fields.features = static_cast<uint16_t>(Number(row[9]));
    key.fields.expiry = static_cast<uint16_t>(Number(row[10]));
    key.fields.seats = static_cast<uint16_t>(Number(row[11]));
    key.issued = Number(row[12]);
    key.revoked = Number(row[13]);
    key.reason = row[14].value_or("");
    return key;
}

// The indexes follow the column list of the activation queries, which is a different order from
// kNewSeat's only in its purpose: serial, machine, seat, then the three times.
ActivationRecord ActivationOfRow(const SqlRow& row) {
    ActivationRecord activation;
    activation.serial = static_cast<uint32_t>(Number(row[0]));
    activation.machine = row[1].value_or("");
    activation.seat = static_cast<int>(Number(row[2]));
    activation.first = Number(row[3]);
    activation.renewed = Number(row[4]);
    activation.lease_end = Number(row[5]);
    return activation;
}

// In PostgreSQL only the current schema counts, so a table of the same name in another schema is
// not taken for this one.
bool TableExists(SqlSession& session, const char* table) {
    const std::string name = table;
    const char* statement = session.Kind() == Dialect::kSqlite
                                ? "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = $1"
                                : "SELECT 1 FROM pg_tables WHERE tablename = $1 "
                                  "AND schemaname = current_schema()";
    return !session.Run(statement, {name}).rows.empty();
}

}  // namespace

// A signature on record makes the insert change no row, so 1 means it is new. One whose
// forget_after has passed still counts as used until ForgetSignatures deletes it.
bool SqlTransaction::UseSignature(const std::string& signature, int64_t forget_after) {
    return session_.Run(sql::kUseSignature, {signature, forget_after}).changed == 1;
}

// In PostgreSQL the insert waits for another transaction that inserted
// the same id to end; the read after it sees what that one committed.
OrderClaim SqlTransaction::ClaimOrder(const std::string& order, const std::string& request,
                                      int64_t now) {
    // Inserting first and reading only on a conflict leaves no gap between a check and the claim
    // in which another transaction could take the id.
    if (session_.Run(sql::kClaimOrder, {order, request, now}).changed == 1) return OrderClaim::kNew;
    const SqlResult stored = session_.Run(sql::kOrderRequest, {order});
    if (stored.rows.empty()) throw DatabaseError{"an order claimed and then not found"};
    return stored.rows[0][0].value_or("") == request ? OrderClaim::kSame : OrderClaim::kOther;
}

// PostgreSQL draws from a sequence, whose step a rollback does not undo, so serials may have gaps
// there. SQLite keeps the next serial in a row, which a rollback puts back.
bool SqlTransaction::NextSerial(uint32_t& serial) {
    if (session_.Kind() == Dialect::kPostgresql) {
        // nextval past MAXVALUE is an error of its own, which is no
        // failure of the database's.
        const SqlResult last =
            session_.Run("SELECT last_value, is_called FROM license_serials");
        // A sequence's last_value is the next to be given until is_called turns true, so both are
        // needed: 4294967295 with "f" can still be given, with "t" it is used up.
        if (Number(last.rows[0][0]) == 4294967295 && last.rows[0][1].value_or("") == "t") {
            return false;
        }
        serial = static_cast<uint32_t>(
            Number(session_.Run("SELECT nextval('license_serials')").rows[0][0]));
        return true;
    }
    // One statement takes and advances: with next at 5 the row becomes 6 and 5 is returned. After
    // 4294967295 is given next is 4294967296, no row matches, and the serials are used up.
    const SqlResult taken = session_.Run(
        "UPDATE license_serials SET next = next + 1 WHERE next <= 4294967295 RETURNING next - 1");
    if (taken.rows.empty()) return false;
    serial = static_cast<uint32_t>(Number(taken.rows[0][0]));
    return true;
}

void SqlTransaction::InsertKey(KeyRecord& key) {
    // A plain key stores null in the license columns, which is what RecordOf later tells it by;
    // zeros would make it a license of serial 0.
    const auto field = [&](int64_t value) -> SqlValue {
        if (!key.license) return nullptr;
        return value;
    };
    const VornCryptLicense& f = key.fields;
    // The name goes in twice, as given and cooked; the search by name compares the cooked column
    // only. A key without an order gets a null order id, not an empty one.
    const SqlResult inserted = session_.Run(
        sql::kInsertKey,
        {key.order.empty() ? SqlValue(nullptr) : SqlValue(key.order), int64_t{key.place},
         field(f.serial), key.name, Cooked(CookText, key.name), key.encoding, key.key,
         field(f.product), field(f.edition), field(f.features), field(f.expiry), field(f.seats),
         key.issued});
    key.id = Number(inserted.rows.at(0)[0]);
}

// Pages by key id: a caller passes the last id it saw as after, and 0 for the first page. For
// kName the text must be cooked already, as it is compared with cooked_name unchanged.
std::vector<KeyRecord> SqlTransaction::FindKeys(const KeyQuery& query) {
    const int64_t limit = query.limit;
    SqlResult found;
    switch (query.by) {
        case KeyQuery::By::kOrder:
            found = session_.Run(sql::kKeysOfOrder, {query.text, query.after, limit});
            break;
        case KeyQuery::By::kSerial:
            found = session_.Run(sql::kKeysOfSerial, {int64_t{query.serial}, query.after, limit});
            break;
        case KeyQuery::By::kName:
            found = session_.Run(sql::kKeysOfName, {query.text, query.after, limit});
            break;
        case KeyQuery::By::kIssued:
            found = session_.Run(sql::kKeysIssued, {query.from, query.to, query.after, limit});
            break;
    }
    std::vector<KeyRecord> keys;
    for (const SqlRow& row : found.rows) keys.push_back(RecordOf(row));
    return keys;
}

// Taking a revocation back writes null to both columns and ignores reason. A stored 0 would not
// do, since Revoked and RevokedSerials test for null. Revoking again replaces the earlier time and
// reason.
bool SqlTransaction::SetRevoked(uint32_t serial, int64_t revoked_at, const std::string& reason) {
    const bool revoke = revoked_at != 0;
    return session_
               .Run(sql::kSetRevoked,
                    {int64_t{serial}, revoke ? SqlValue(revoked_at) : SqlValue(nullptr),
                     revoke ? SqlValue(reason) : SqlValue(nullptr)})
               .changed == 1;
}

std::vector<uint32_t> SqlTransaction::RevokedSerials() {
    std::vector<uint32_t> serials;
    for (const SqlRow& row : session_.Run(sql::kRevokedSerials).rows) {
        serials.push_back(static_cast<uint32_t>(Number(row[0])));
    }
    return serials;
}

// SQLite's writer holds the whole database already; PostgreSQL locks the
// row, and a transaction that finds none yet locks the table, so that two
// instances never both make the first list.
bool SqlTransaction::FetchList(StoredList& list, bool for_update) {
    const bool lock = for_update && session_.Kind() == Dialect::kPostgresql;
    // Locked before the read, so that the select sees what the previous holder committed. This
    // mode shuts out itself and other writers, while plain reads go on.
    if (lock) session_.Run("LOCK TABLE revocation_list IN SHARE ROW EXCLUSIVE MODE");
    const SqlResult stored = session_.Run(
        lock ? "SELECT revision, minute, list FROM revocation_list WHERE id = 1 FOR UPDATE"
             : "SELECT revision, minute, list FROM revocation_list WHERE id = 1");
    // The caller's list is left as it was when none is stored.
    if (stored.rows.empty()) return false;
    list.revision = static_cast<uint32_t>(Number(stored.rows[0][0]));
    list.minute = static_cast<uint32_t>(Number(stored.rows[0][1]));
    list.text = stored.rows[0][2].value_or("");
    return true;
}

// The list is the single row with id 1, inserted the first time and overwritten afterwards.
void SqlTransaction::SaveList(const StoredList& list) {
    session_.Run(sql::kSaveList, {int64_t{list.revision}, int64_t{list.minute}, list.text});
}

void SqlTransaction::ForgetSignatures(int64_t now) {
    session_.Run(sql::kForgetSignatures, {now});
}

bool SqlTransaction::Revoked(uint32_t serial) {
    return !session_.Run(sql::kRevoked, {int64_t{serial}}).rows.empty();
}

// Call it before HeldSeats, EndedSeat and SaveActivation in the same transaction; without the lock
// two activations could count the same free seat. The statement inserts or updates, so it returns
// a row even for a license never activated.
int SqlTransaction::LockSeats(uint32_t serial) {
    return static_cast<int>(Number(session_.Run(sql::kLockSeats, {int64_t{serial}}).rows.at(0)[0]));
}

std::vector<ActivationRecord> SqlTransaction::Activations(uint32_t serial) {
    std::vector<ActivationRecord> activations;
    for (const SqlRow& row : session_.Run(sql::kActivations, {int64_t{serial}}).rows) {
        activations.push_back(ActivationOfRow(row));
    }
    return activations;
}

bool SqlTransaction::ActivationOf(uint32_t serial, const std::string& machine,
                                  ActivationRecord& activation) {
    const SqlResult found = session_.Run(sql::kActivationOf, {int64_t{serial}, machine});
    if (found.rows.empty()) return false;
    activation = ActivationOfRow(found.rows[0]);
    return true;
}

// The parameters follow the statement's numbering, minute before seats. A lease_end of 100 has
// ended at minute 100 and still holds at 99. Any ended seat will do, not the lowest; 0 can mean
// none because seats are given from 1.
int SqlTransaction::EndedSeat(uint32_t serial, int seats, int64_t minute) {
    const SqlResult found = session_.Run(sql::kEndedSeat, {int64_t{serial}, minute, int64_t{seats}});
    return found.rows.empty() ? 0 : static_cast<int>(Number(found.rows[0][0]));
}

// Counts lease_end > minute, the exact opposite of EndedSeat's test, so a seat is either held or
// ended and never both.
int SqlTransaction::HeldSeats(uint32_t serial, int64_t minute) {
    return static_cast<int>(
        Number(session_.Run(sql::kHeldSeats, {int64_t{serial}, minute}).rows.at(0)[0]));
}

// Tries the existing seat first, and adds a row only when the update changed none. With next_seat
// at 4, saving seat 4 finds nothing to update, inserts it, and moves next_seat to 5.
void SqlTransaction::SaveActivation(const ActivationRecord& activation, int64_t minute) {
    const int64_t serial = activation.serial, seat = activation.seat;
    // The condition on the machine or an ended lease is checked in the update itself, so a seat
    // whose lease holds for another machine is not overwritten.
    if (session_.Run(sql::kTakeSeat, {serial, seat, activation.machine, activation.first,
                                      activation.renewed, activation.lease_end, minute})
            .changed == 1) {
        return;
    }
    session_.Run(sql::kNewSeat, {serial, activation.machine, seat, activation.first,
                                 activation.renewed, activation.lease_end});
    // Moves next_seat forward only, so saving a lower seat cannot cause a later one to be given
    // again.
    session_.Run(sql::kSeatGiven, {serial, seat});
}

// Sets lease_end to 0 and keeps the row: EndedSeat can then offer the seat, and the machine's
// record stays until another takes it. A second call finds no lease that holds and returns false.
bool SqlTransaction::EndLease(uint32_t serial, const std::string& machine, int64_t minute) {
    return session_.Run(sql::kEndLease, {int64_t{serial}, machine, minute}).changed == 1;
}

void SqlTransaction::RecordDeactivation(uint32_t serial, int64_t at) {
    session_.Run(sql::kRecordDeactivation, {int64_t{serial}, at});
}

std::vector<int64_t> SqlTransaction::Deactivations(uint32_t serial, int64_t since) {
    std::vector<int64_t> times;
    for (const SqlRow& row : session_.Run(sql::kDeactivations, {int64_t{serial}, since}).rows) {
        times.push_back(Number(row[0]));
    }
    return times;
}

namespace {

// Looks for the table first, because a select from a missing one would be an error, and in
// PostgreSQL would abort the transaction Migrate has open. 0 stands for a database without a
// schema.
int SchemaVersion(SqlSession& session) {
    if (!TableExists(session, "vorncrypt_schema")) return 0;
    const SqlResult version = session.Run(sql::kSchemaVersion);
    return version.rows.empty() ? 0 : static_cast<int>(Number(version.rows[0][0]));
}

// Each version commits by itself: if the third fails, the first two stay and are already in
// applied, and a later run continues from there.
void Migrate(SqlSession& session, std::vector<int>& applied) {
    const bool postgresql = session.Kind() == Dialect::kPostgresql;
    for (int version = 1; version <= kSchemaVersion; ++version) {
        // IMMEDIATE takes SQLite's write lock at once, so the version read below cannot change
        // before the statements run.
        session.Run(postgresql ? "BEGIN" : "BEGIN IMMEDIATE");
        try {
            // One instance migrates at a time; the others find it done.
            if (postgresql) session.Run("SELECT pg_advisory_xact_lock(7361920541)");
            // Read again under the lock, since another instance may have migrated after
            // CheckSchema looked. Versions skipped here are not added to applied.
            if (SchemaVersion(session) >= version) {
                session.Run("COMMIT");
                continue;
            }
            for (const char* statement : MigrationTo(version, session.Kind())) {
                session.Run(statement);
            }
            // Deleting before inserting keeps the table at one row, whether it was empty or held
            // the previous version.
            session.Run("DELETE FROM vorncrypt_schema");
            session.Run("INSERT INTO vorncrypt_schema (version) VALUES ($1)", {int64_t{version}});
            session.Run("COMMIT");
        } catch (const DatabaseError&) {
            // A rollback that fails too is swallowed, so that the caller gets the first error,
            // which tells what went wrong.
            try {
                session.Run("ROLLBACK");
            } catch (const DatabaseError&) {
            }
            throw;
        }
        applied.push_back(version);
    }
}

}  // namespace

std::string CheckSchema(SqlSession& session, bool migrate, std::vector<int>& applied) {
    const int found = SchemaVersion(session);
    // Refused even with migrate, as the steps only lead upwards.
    if (found > kSchemaVersion) {
        return "the database has schema version " + std::to_string(found) +
               ", newer than this server's " + std::to_string(kSchemaVersion);
    }
    if (found == kSchemaVersion) return {};
    // Version 0 passes without migrate, since a new database has no data that a change could
    // touch.
    if (found != 0 && !migrate) {
        return "the database has schema version " + std::to_string(found) +
               "; bring it to version " + std::to_string(kSchemaVersion) +
               " with 'vorncrypt-server migrate --db URL' first";
    }
    Migrate(session, applied);
    return {};
}
