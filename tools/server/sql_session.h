// A database connection as the shared transaction code uses it: one
// statement at a time, parameters and results as text or numbers. Each
// database's storage implements it over its own client library.
#ifndef VORNCRYPT_SERVER_SQL_SESSION_H
#define VORNCRYPT_SERVER_SQL_SESSION_H

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "migrations.h"
#include "storage.h"

using SqlValue = std::variant<std::nullptr_t, int64_t, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;  // null columns empty

struct SqlResult {
    std::vector<SqlRow> rows;
    int64_t changed = 0;  // rows an INSERT, UPDATE or DELETE changed
};

class SqlSession {
public:
    virtual ~SqlSession() = default;
    virtual Dialect Kind() const = 0;
    // Throws DatabaseError.
    virtual SqlResult Run(const char* statement, const std::vector<SqlValue>& parameters = {}) = 0;
};

// The routes' transactions over a session whose transaction is open.
class SqlTransaction : public Transaction {
public:
    explicit SqlTransaction(SqlSession& session) : session_(session) {}
    bool UseSignature(const std::string& signature, int64_t forget_after) override;
    OrderClaim ClaimOrder(const std::string& order, const std::string& request,
                          int64_t now) override;
    bool NextSerial(uint32_t& serial) override;
    void InsertKey(KeyRecord& key) override;
    std::vector<KeyRecord> FindKeys(const KeyQuery& query) override;
    bool SetRevoked(uint32_t serial, int64_t revoked_at, const std::string& reason) override;
    std::vector<uint32_t> RevokedSerials() override;
    bool FetchList(StoredList& list, bool for_update) override;
    void SaveList(const StoredList& list) override;
    void ForgetSignatures(int64_t now) override;
    bool Revoked(uint32_t serial) override;
    int LockSeats(uint32_t serial) override;
    std::vector<ActivationRecord> Activations(uint32_t serial) override;
    bool ActivationOf(uint32_t serial, const std::string& machine,
                      ActivationRecord& activation) override;
    int EndedSeat(uint32_t serial, int seats, int64_t minute) override;
    int HeldSeats(uint32_t serial, int64_t minute) override;
    void SaveActivation(const ActivationRecord& activation, int64_t minute) override;
    bool EndLease(uint32_t serial, const std::string& machine, int64_t minute) override;
    void RecordDeactivation(uint32_t serial, int64_t at) override;
    std::vector<int64_t> Deactivations(uint32_t serial, int64_t since) override;

private:
    SqlSession& session_;
};

// Empty when the database is at this server's schema, after giving a new,
// empty one the schema, or an older one when migrate; else why not. Each
// version is applied in its own transaction, under a lock that makes other
// instances wait. Throws DatabaseError.
std::string CheckSchema(SqlSession& session, bool migrate, std::vector<int>& applied);

#endif
