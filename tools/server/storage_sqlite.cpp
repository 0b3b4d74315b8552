// SQLite: one file in WAL mode with synchronous=FULL, so that a commit is
// on the disk before its reply goes out. One writer thread takes the
// transactions that wait and commits them together, each in a savepoint
// of its own: many orders share one flush to the disk (group commit), and
// one that fails leaves the others whole. Readers have connections of
// their own, which WAL lets read beside the writer. The log is copied back
// into the database (a checkpoint, which flushes the database file) by a
// thread of its own, so that no commit waits for it.
#include "storage_sqlite.h"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "session_pool.h"
#include "sql_session.h"

namespace {

// Transactions that one commit takes at most.
constexpr size_t kMostInOneCommit = 256;
constexpr int kReaders = 4;
constexpr int kBusyMilliseconds = 5000;
constexpr auto kReaderWait = std::chrono::milliseconds(kBusyMilliseconds);
// Pages in the log past which it is copied back; SQLite's own default.
constexpr int kCheckpointPages = 1000;

class SqliteSession : public SqlSession {
public:
    SqliteSession() = default;
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;
    ~SqliteSession() override {
        for (auto& entry : statements_) sqlite3_finalize(entry.second);
        sqlite3_close_v2(db_);
    }

    // Empty when open, else the reason.
    std::string Open(const std::string& path) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            return db_ == nullptr ? "out of memory" : sqlite3_errmsg(db_);
        }
        sqlite3_busy_timeout(db_, kBusyMilliseconds);
        try {
            Run("PRAGMA journal_mode = WAL");
            Run("PRAGMA synchronous = FULL");
            Run("PRAGMA foreign_keys = ON");
        } catch (const DatabaseError& error) {
            return error.message;
        }
        return {};
    }

    Dialect Kind() const override { return Dialect::kSqlite; }
    sqlite3* Handle() const { return db_; }

    SqlResult Run(const char* text, const std::vector<SqlValue>& parameters = {}) override {
        sqlite3_stmt* statement = Prepared(text);
        for (size_t i = 0; i < parameters.size(); ++i) {
            const std::string name = "$" + std::to_string(i + 1);
            const int index = sqlite3_bind_parameter_index(statement, name.c_str());
            if (index == 0) continue;
            const SqlValue& value = parameters[i];
            if (const auto* number = std::get_if<int64_t>(&value)) {
                sqlite3_bind_int64(statement, index, *number);
            } else if (const auto* string = std::get_if<std::string>(&value)) {
                sqlite3_bind_text(statement, index, string->data(),
                                  static_cast<int>(string->size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(statement, index);
            }
        }
        SqlResult result;
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            SqlRow row(static_cast<size_t>(sqlite3_column_count(statement)));
            for (int c = 0; c < static_cast<int>(row.size()); ++c) {
                if (sqlite3_column_type(statement, c) == SQLITE_NULL) continue;
                const auto* bytes = sqlite3_column_text(statement, c);
                row[static_cast<size_t>(c)] =
                    std::string(reinterpret_cast<const char*>(bytes),
                                static_cast<size_t>(sqlite3_column_bytes(statement, c)));
            }
            result.rows.push_back(std::move(row));
        }
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (step != SQLITE_DONE) Fail();
        result.changed = sqlite3_changes64(db_);
        return result;
    }

private:
    sqlite3_stmt* Prepared(const char* text) {
        const auto found = statements_.find(text);
        if (found != statements_.end()) return found->second;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db_, text, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
            SQLITE_OK) {
            Fail();
        }
        statements_.emplace(text, statement);
        return statement;
    }

    [[noreturn]] void Fail() {
        const int code = sqlite3_errcode(db_);
        throw DatabaseError{sqlite3_errmsg(db_), code == SQLITE_FULL};
    }

    sqlite3* db_ = nullptr;
    // By the text's address: the texts are constants.
    std::map<const char*, sqlite3_stmt*> statements_;
};

StorageOutcome Failed(const DatabaseError& error) {
    return error.full ? StorageOutcome::kFull : StorageOutcome::kUnavailable;
}

void RollBack(SqlSession& session, const char* statement) {
    try {
        session.Run(statement);
    } catch (const DatabaseError&) {
        // The transaction is gone already.
    }
}

class SqliteStorage : public Storage {
public:
    SqliteStorage(std::unique_ptr<SqliteSession> writer, std::unique_ptr<SqliteSession> copier,
                  std::vector<std::unique_ptr<SqliteSession>> readers)
        : writer_(std::move(writer)), copier_(std::move(copier)), readers_(std::move(readers)) {
        // The hook takes the place of SQLite's own checkpoints after a
        // commit, which would make that commit's orders wait.
        sqlite3_wal_hook(writer_->Handle(), &SqliteStorage::LogGrew, this);
        thread_ = std::thread([this] { WriteLoop(); });
        checkpoints_ = std::thread([this] { CheckpointLoop(); });
    }

    ~SqliteStorage() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
        {
            // Taken so that the call cannot fall between the loop's look at
            // stopping_ and its wait, and the last checkpoint begins at once.
            std::lock_guard<std::mutex> lock(checkpoint_mutex_);
            checkpoint_wanted_.notify_all();
        }
        checkpoints_.join();
    }

    StorageOutcome Write(const std::function<bool(Transaction&)>& work) override {
        Job job(&work);
        std::unique_lock<std::mutex> lock(mutex_);
        queue_.push_back(&job);
        wake_.notify_one();
        job.finished.wait(lock, [&] { return job.done; });
        return job.outcome;
    }

    StorageOutcome Read(const std::function<void(Transaction&)>& work) override {
        SqliteSession* session = readers_.Take(kReaderWait);
        if (session == nullptr) return StorageOutcome::kUnavailable;
        StorageOutcome outcome = StorageOutcome::kCommitted;
        try {
            session->Run("BEGIN");
            SqlTransaction transaction(*session);
            work(transaction);
            session->Run("COMMIT");
        } catch (const DatabaseError& error) {
            RollBack(*session, "ROLLBACK");
            outcome = Failed(error);
        }
        readers_.GiveBack(session);
        return outcome;
    }

    bool Reachable() override {
        return Read([](Transaction&) {}) == StorageOutcome::kCommitted;
    }

private:
    // A transaction waiting for its commit; the writer wakes its thread
    // alone.
    struct Job {
        explicit Job(const std::function<bool(Transaction&)>* what) : work(what) {}
        const std::function<bool(Transaction&)>* work;
        StorageOutcome outcome = StorageOutcome::kUnavailable;
        bool done = false;
        std::condition_variable finished;
    };

    static int LogGrew(void* self, sqlite3*, const char*, int pages) {
        if (pages >= kCheckpointPages)
            static_cast<SqliteStorage*>(self)->checkpoint_wanted_.notify_one();
        return SQLITE_OK;
    }

    void WriteLoop() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            std::vector<Job*> batch;
            while (!queue_.empty() && batch.size() < kMostInOneCommit) {
                batch.push_back(queue_.front());
                queue_.pop_front();
            }
            lock.unlock();
            Commit(batch);
            lock.lock();
            for (Job* job : batch) {
                job->done = true;
                job->finished.notify_one();
            }
        }
    }

    // Copies what the log holds back into the database without holding
    // up the writer (a passive checkpoint), whenever the log grew long,
    // and once more at the end.
    void CheckpointLoop() {
        std::unique_lock<std::mutex> lock(checkpoint_mutex_);
        bool last = false;
        while (!last) {
            checkpoint_wanted_.wait_for(lock, std::chrono::seconds(1));
            {
                std::lock_guard<std::mutex> stopping(mutex_);
                last = stopping_;
            }
            sqlite3_wal_checkpoint_v2(copier_->Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                      nullptr, nullptr);
        }
    }

    // Each job in a savepoint; the commit makes those that held theirs
    // durable at once, or none of them.
    void Commit(const std::vector<Job*>& batch) {
        SqliteSession& session = *writer_;
        try {
            session.Run("BEGIN IMMEDIATE");
        } catch (const DatabaseError& error) {
            for (Job* job : batch) job->outcome = Failed(error);
            return;
        }
        std::vector<Job*> kept;
        for (Job* job : batch) {
            try {
                session.Run("SAVEPOINT job");
                SqlTransaction transaction(session);
                const bool keep = (*job->work)(transaction);
                session.Run(keep ? "RELEASE job" : "ROLLBACK TO job");
                if (keep) {
                    kept.push_back(job);
                } else {
                    session.Run("RELEASE job");
                    job->outcome = StorageOutcome::kRolledBack;
                }
            } catch (const DatabaseError& error) {
                job->outcome = Failed(error);
                try {
                    session.Run("ROLLBACK TO job");
                    session.Run("RELEASE job");
                } catch (const DatabaseError&) {
                    break;
                }
            }
        }
        try {
            session.Run("COMMIT");
            for (Job* job : kept) job->outcome = StorageOutcome::kCommitted;
        } catch (const DatabaseError& error) {
            RollBack(session, "ROLLBACK");
            for (Job* job : kept) job->outcome = Failed(error);
        }
    }

    std::unique_ptr<SqliteSession> writer_;
    std::unique_ptr<SqliteSession> copier_;
    SessionPool<SqliteSession> readers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job*> queue_;
    bool stopping_ = false;
    std::thread thread_;
    std::mutex checkpoint_mutex_;
    std::condition_variable checkpoint_wanted_;
    std::thread checkpoints_;
};

}  // namespace

std::unique_ptr<Storage> OpenSqlite(const std::string& path, bool migrate,
                                    std::vector<int>& applied, std::string& problem) {
    auto writer = std::make_unique<SqliteSession>();
    problem = writer->Open(path);
    if (!problem.empty()) return nullptr;
    try {
        problem = CheckSchema(*writer, migrate, applied);
    } catch (const DatabaseError& error) {
        problem = error.message;
    }
    if (!problem.empty()) return nullptr;
    std::vector<std::unique_ptr<SqliteSession>> readers;
    for (int i = 0; i <= kReaders; ++i) {
        readers.push_back(std::make_unique<SqliteSession>());
        problem = readers.back()->Open(path);
        if (!problem.empty()) return nullptr;
    }
    auto copier = std::move(readers.back());
    readers.pop_back();
    return std::make_unique<SqliteStorage>(std::move(writer), std::move(copier),
                                           std::move(readers));
}
