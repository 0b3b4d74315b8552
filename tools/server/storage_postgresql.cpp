// PostgreSQL through libpq: a pool of connections, each transaction on one
// of them, each statement prepared once a connection. Commits of many
// connections reach the disk together by the server's own group commit. A
// connection that broke is opened again when next taken, so that the
// server recovers when the database does.
#include "storage_postgresql.h"

#include <libpq-fe.h>

#include <chrono>
#include <map>

#include "session_pool.h"
#include "sql_session.h"

namespace {

// How long a transaction waits for a free connection before the request
// is refused as unavailable.
constexpr auto kConnectionWait = std::chrono::seconds(5);

// One connection, used by one thread at a time, which the pool sees to. It starts unconnected:
// Connect must succeed before Run. Copying is ruled out because the destructor closes the
// connection.
class PostgresqlSession : public SqlSession {
public:
    explicit PostgresqlSession(std::string url) : url_(std::move(url)) {}
    PostgresqlSession(const PostgresqlSession&) = delete;
    PostgresqlSession& operator=(const PostgresqlSession&) = delete;
    ~PostgresqlSession() override { PQfinish(connection_); }

    // Opens the connection when there is none or it broke; the reason when
    // it cannot.
    std::string Connect() {
        // The status is only what libpq last saw. A connection the server dropped while idle still
        // looks good here; the next statement fails, and the Connect after that opens a new one.
        if (connection_ != nullptr && PQstatus(connection_) == CONNECTION_OK) return {};
        PQfinish(connection_);
        // Prepared statements live and die with their connection, so names kept from the old one
        // would refer to nothing on the new one.
        prepared_.clear();
        connection_ = PQconnectdb(url_.c_str());
        if (PQstatus(connection_) != CONNECTION_OK) {
            // A failed attempt still leaves a connection object, which holds the message; the next
            // Connect or the destructor frees it.
            std::string reason = PQerrorMessage(connection_);
            while (!reason.empty() && reason.back() == '\n') reason.pop_back();
            return reason.empty() ? "cannot connect" : reason;
        }
        // libpq would otherwise print the server's notices to stderr.
        PQsetNoticeProcessor(connection_, [](void*, const char*) {}, nullptr);
        return {};
    }

    Dialect Kind() const override { return Dialect::kPostgresql; }

    SqlResult Run(const char* text, const std::vector<SqlValue>& parameters = {}) override {
        // Owns the text that values points into. Both are sized once and never grow, so the
        // pointers hold until the statement has run.
        std::vector<std::string> texts(parameters.size());
        std::vector<const char*> values(parameters.size());
        for (size_t i = 0; i < parameters.size(); ++i) {
            if (const auto* number = std::get_if<int64_t>(&parameters[i])) {
                texts[i] = std::to_string(*number);
            } else if (const auto* string = std::get_if<std::string>(&parameters[i])) {
                texts[i] = *string;
            } else {
                // Leaves the pointer null, which libpq sends as an SQL null.
                continue;  // null
            }
            values[i] = texts[i].c_str();
        }
        const std::string& name = Prepared(text, static_cast<int>(values.size()));
        PGresult* result = PQexecPrepared(connection_, name.c_str(), static_cast<int>(values.size()),
                                          values.data(), nullptr, nullptr, 0);
        // Throws on failure and clears the result itself, so the PQclear below is for success
        // only.
        Check(result);
        SqlResult out;
        for (int r = 0; r < PQntuples(result); ++r) {
            SqlRow row(static_cast<size_t>(PQnfields(result)));
            for (int c = 0; c < PQnfields(result); ++c) {
                // PQgetvalue gives an empty string for a null as well; the test keeps the two
                // apart, as RecordOf needs for the serial.
                if (!PQgetisnull(result, r, c)) {
                    row[static_cast<size_t>(c)] =
                        std::string(PQgetvalue(result, r, c),
                                    static_cast<size_t>(PQgetlength(result, r, c)));
                }
            }
            out.rows.push_back(std::move(row));
        }
        // The string belongs to the result, so it is read before PQclear. It is empty for
        // statements such as BEGIN, which std::stoll would throw on.
        const char* changed = PQcmdTuples(result);
        out.changed = changed[0] == '\0' ? 0 : std::stoll(changed);
        PQclear(result);
        return out;
    }

private:
    // The name of text's statement on this connection, prepared at its
    // first use.
    const std::string& Prepared(const char* text, int parameters) {
        // Looks up the pointer, not the characters: a text built in a buffer that is used again
        // would find the statement prepared for its earlier contents.
        const auto found = prepared_.find(text);
        if (found != prepared_.end()) return found->second;
        // Names run s0, s1, s2 by the map's size. A statement that fails to prepare is not added,
        // so its name is free for the next.
        const std::string name = "s" + std::to_string(prepared_.size());
        PGresult* prepared = PQprepare(connection_, name.c_str(), text, parameters, nullptr);
        Check(prepared);
        PQclear(prepared);
        return prepared_.emplace(text, name).first->second;
    }

    // Throws DatabaseError, with the result cleared, unless it succeeded.
    void Check(PGresult* result) {
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        std::string reason = PQresultErrorMessage(result);
        // libpq may return a null result, for example when the connection is lost; its message is
        // empty and the connection has the reason.
        if (reason.empty()) reason = PQerrorMessage(connection_);
        while (!reason.empty() && reason.back() == '\n') reason.pop_back();
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        // Class 53: insufficient resources, a full disk among them.
        const bool full = state != nullptr && std::string(state).compare(0, 2, "53") == 0;
        // Only now, since state points into the result.
        PQclear(result);
        throw DatabaseError{reason, full};
    }

    std::string url_;
    PGconn* connection_ = nullptr;
    // By the text's address: the texts are constants.
    std::map<const char*, std::string> prepared_;
};

// After a failed statement PostgreSQL refuses all others until the transaction ends, so without
// this the session would go back to the pool unusable for the next BEGIN.
void RollBack(SqlSession& session) {
    try {
        session.Run("ROLLBACK");
    } catch (const DatabaseError&) {
        // The connection is gone, and the transaction with it.
    }
}

// Opens no connection yet; each session connects when it is first taken.
std::vector<std::unique_ptr<PostgresqlSession>> Sessions(const std::string& url, int count) {
    std::vector<std::unique_ptr<PostgresqlSession>> sessions;
    for (int i = 0; i < count; ++i) sessions.push_back(std::make_unique<PostgresqlSession>(url));
    return sessions;
}

class PostgresqlStorage : public Storage {
public:
    PostgresqlStorage(const std::string& url, int connections)
        : sessions_(Sessions(url, connections)) {}

    StorageOutcome Write(const std::function<bool(Transaction&)>& work) override {
        return Run([&](SqlSession& session) {
            SqlTransaction transaction(session);
            return work(transaction);
        });
    }

    // Ends in a commit whenever work returns, so kCommitted here just means that the reads
    // succeeded.
    StorageOutcome Read(const std::function<void(Transaction&)>& work) override {
        return Run([&](SqlSession& session) {
            SqlTransaction transaction(session);
            work(transaction);
            return true;
        });
    }

    // Makes a real query, so it also needs a session from the pool and may wait for one. A list
    // not stored yet still counts as reachable, since FetchList's answer is ignored.
    bool Reachable() override {
        return Read([](Transaction& transaction) {
                   StoredList list;
                   transaction.FetchList(list, false);
               }) == StorageOutcome::kCommitted;
    }

private:
    template <typename Work>
    StorageOutcome Run(Work work) {
        // Every path below that has a session leads to GiveBack; a null one was never taken and
        // must not be given back.
        PostgresqlSession* session = sessions_.Take(kConnectionWait);
        if (session == nullptr) return StorageOutcome::kUnavailable;
        StorageOutcome outcome = StorageOutcome::kUnavailable;
        if (session->Connect().empty()) {
            try {
                session->Run("BEGIN");
                const bool keep = work(*session);
                session->Run(keep ? "COMMIT" : "ROLLBACK");
                // Set only after COMMIT has returned, so a commit that fails is reported as a
                // failure by the handler.
                outcome = keep ? StorageOutcome::kCommitted : StorageOutcome::kRolledBack;
            } catch (const DatabaseError& error) {
                RollBack(*session);
                outcome = error.full ? StorageOutcome::kFull : StorageOutcome::kUnavailable;
            }
        }
        // A broken session is given back too, as Connect repairs it when it is next taken.
        sessions_.GiveBack(session);
        return outcome;
    }

    SessionPool<PostgresqlSession> sessions_;
};

}  // namespace

std::unique_ptr<Storage> OpenPostgresql(const std::string& url, int connections, bool migrate,
                                        std::vector<int>& applied, std::string& problem) {
    // Checks the schema on a connection of its own, closed on return, before the pool exists, so
    // no request runs against a schema that was refused.
    PostgresqlSession session(url);
    problem = session.Connect();
    if (!problem.empty()) return nullptr;
    try {
        problem = CheckSchema(session, migrate, applied);
    } catch (const DatabaseError& error) {
        problem = error.message;
    }
    if (!problem.empty()) return nullptr;
    return std::make_unique<PostgresqlStorage>(url, connections);
}
