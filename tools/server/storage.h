// What the key server keeps, in one database that every instance shares:
// orders by their id, every key issued with its fields, the signatures of
// orders already taken, the signed revocation list, and the seats that
// licenses' activations hold. One
// implementation per database (SQLite, PostgreSQL); the routes see only
// transactions.
#ifndef VORNCRYPT_SERVER_STORAGE_H
#define VORNCRYPT_SERVER_STORAGE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vorncrypt_license.h"

// A key on record. Licenses have a serial; plain keys none.
struct KeyRecord {
    int64_t id = 0;
    std::string order;  // empty for a key issued by hand
    int place = 0;      // its place in the order's reply
    bool license = false;
    VornCryptLicense fields{};
    std::string name;  // as given, in UTF-8
    std::string encoding;
    std::string key;
    int64_t issued = 0;   // seconds since 1970
    int64_t revoked = 0;  // when, in seconds since 1970; 0 while it is not
    std::string reason;
};

// The keys of an order, of a license, of a name (its cooked form), or
// issued in a span of time, [from, to); at most limit, after the key id
// after, in the order they were issued.
struct KeyQuery {
    enum class By { kOrder, kSerial, kName, kIssued } by = By::kOrder;
    std::string text;
    uint32_t serial = 0;
    int64_t from = 0;
    int64_t to = 0;
    int64_t after = 0;
    int limit = 100;
};

// The revocation list as served, whole and signed.
struct StoredList {
    uint32_t revision = 0;
    uint32_t minute = 0;
    std::string text;
};

// A seat a machine holds on a license, until the lease's end.
struct ActivationRecord {
    uint32_t serial = 0;
    std::string machine;  // its id, 64 hex digits
    int seat = 0;
    int64_t first = 0;      // when it was activated, in seconds since 1970
    int64_t renewed = 0;    // when it was last renewed
    int64_t lease_end = 0;  // in minutes since 1970: the first minute it no longer holds
};

enum class OrderClaim {
    kNew,    // claimed by this transaction: issue its keys
    kSame,   // taken before with the same request: its keys stand
    kOther,  // taken before with another request
};

// A failure of the database's (it went away, the disk is full); the
// transaction is rolled back.
struct DatabaseError {
    std::string message;
    bool full = false;
};

// Each call throws DatabaseError when the database fails.
class Transaction {
public:
    virtual ~Transaction() = default;
    // False when the signature was used before and is still remembered.
    virtual bool UseSignature(const std::string& signature, int64_t forget_after) = 0;
    // The request is a digest of what the order asks for. For a claim
    // made at the same time by another instance, waits for its end.
    virtual OrderClaim ClaimOrder(const std::string& order, const std::string& request,
                                  int64_t now) = 0;
    // The next serial of the database's, never given twice; false once
    // all 2^32 are used.
    virtual bool NextSerial(uint32_t& serial) = 0;
    virtual void InsertKey(KeyRecord& key) = 0;  // sets its id
    virtual std::vector<KeyRecord> FindKeys(const KeyQuery& query) = 0;
    // revoked_at 0 takes a revocation back. False when no license has
    // that serial.
    virtual bool SetRevoked(uint32_t serial, int64_t revoked_at, const std::string& reason) = 0;
    virtual std::vector<uint32_t> RevokedSerials() = 0;  // ascending
    // The list; with for_update held against other writers to the end of
    // the transaction. False when none was stored yet.
    virtual bool FetchList(StoredList& list, bool for_update) = 0;
    virtual void SaveList(const StoredList& list) = 0;
    // Drops the used signatures whose time has passed.
    virtual void ForgetSignatures(int64_t now) = 0;
    // Whether a license of this serial on record is revoked.
    virtual bool Revoked(uint32_t serial) = 0;
    // Holds the license's seats against other writers to the end of the
    // transaction, so that two activations of one license never count
    // its seats at once; the seat after the last it ever gave (1 for a
    // license never activated).
    virtual int LockSeats(uint32_t serial) = 0;
    // Every record of the license's seats, those whose lease ended too.
    virtual std::vector<ActivationRecord> Activations(uint32_t serial) = 0;
    // The machine's record of the license; false when it has none.
    virtual bool ActivationOf(uint32_t serial, const std::string& machine,
                              ActivationRecord& activation) = 0;
    // A seat of 1 .. seats whose lease ended before minute; 0 for none.
    virtual int EndedSeat(uint32_t serial, int seats, int64_t minute) = 0;
    // The seats whose lease holds at minute.
    virtual int HeldSeats(uint32_t serial, int64_t minute) = 0;
    // The machine's own record renewed, the ended seat of another machine
    // taken over, or the seat after the last (LockSeats's) given.
    virtual void SaveActivation(const ActivationRecord& activation, int64_t minute) = 0;
    // Ends the machine's lease at once, its seat free for another; false
    // when it holds none whose lease holds at minute.
    virtual bool EndLease(uint32_t serial, const std::string& machine, int64_t minute) = 0;
    virtual void RecordDeactivation(uint32_t serial, int64_t at) = 0;
    // The deactivations of the license at or after since, oldest first.
    virtual std::vector<int64_t> Deactivations(uint32_t serial, int64_t since) = 0;
};

enum class StorageOutcome { kCommitted, kRolledBack, kUnavailable, kFull };

class Storage {
public:
    virtual ~Storage() = default;
    // Runs work in one transaction, committed when work returns true and
    // rolled back otherwise. Nothing work did counts unless kCommitted.
    virtual StorageOutcome Write(const std::function<bool(Transaction&)>& work) = 0;
    virtual StorageOutcome Read(const std::function<void(Transaction&)>& work) = 0;
    virtual bool Reachable() = 0;
};

// url: sqlite:PATH or postgresql://... (postgres://... too), with at most
// connections open to a PostgreSQL server. A new, empty
// database is given the schema; one of another version is refused unless
// migrate, which brings an older one to this server's, one version at a
// time (applied: the versions). Null with the reason when it cannot.
std::unique_ptr<Storage> OpenStorage(const std::string& url, int connections, bool migrate,
                                     std::vector<int>& applied, std::string& problem);

#endif
