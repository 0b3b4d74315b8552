/*
 * Takes a request from JSON, from a request text or from an admin's path, proves it by key, token
 * or scope, then changes the seats in one storage transaction. Each step hands back an
 * HttpResponse whose status 0 means go on, so a caller returns the first one with another status
 * as it stands. Ask carries the name, key and machine through these steps, and ActivationRecord
 * carries the seat from the transaction to the signed token and the reply. Activation online, by
 * the offline route and by ActivateOffline meets in Activate, so all three follow the same seat
 * rules. Moments are in seconds since the epoch, but leases are in whole minutes.
 */
#include "activations.h"

#include <nlohmann/json.hpp>

#include "activation_request.h"
#include "admin.h"
#include "calendar.h"
#include "key_items.h"

namespace {

const char kLicensesPrefix[] = "/v1/licenses/";
const char kActivationsPart[] = "/activations";

// What a program asks: its license (name and key) and its machine.
struct Ask {
    KeyName name;
    std::string key;
    std::string machine;  // 64 lower-case hex digits
    unsigned char machine_id[VORNCRYPT_MACHINE_ID_SIZE] = {};
    std::string token;  // a deactivation's proof
};

// Empty response when the machine's text is an id, read into ask.
HttpResponse TakeMachine(const std::string& text, Ask& ask) {
    if (!VornCryptMachine_Parse(text.c_str(), ask.machine_id)) {
        return InvalidRequest("machine is the machine's id, 64 hex digits");
    }
    // Sixty-four digits and the closing zero. The text is written anew from the parsed id, so the
    // string that storage is searched by depends on the id alone and not on how the caller spelt
    // it.
    char hex[65];
    VornCryptMachine_Hex(ask.machine_id, hex);
    ask.machine = hex;
    return {0, {}, {}, {}, {}};
}

// The length is checked before any conversion, so PrepareKeyName never gets a name of more than
// 4096 bytes. Its one problem text goes out under two error codes, so that a program can tell an
// encoding the server does not know from a name it cannot take.
HttpResponse PrepareName(Ask& ask) {
    if (ask.name.name.size() > kLongestName)
        return InvalidRequest("name is a string of at most 4096 bytes");
    bool unknown_encoding = false;
    const std::string refused = PrepareKeyName(ask.name, unknown_encoding);
    if (!refused.empty()) {
        return ErrorResponse(400, unknown_encoding ? "unknown_encoding" : "invalid_name", refused);
    }
    return {0, {}, {}, {}, {}};
}

// Empty response when the body asks for an activation (with a token, for
// a deactivation), read into ask.
HttpResponse ReadAsk(const std::string& body, bool with_token, Ask& ask) {
    // With the last argument false the parser throws nothing on bad input but gives a discarded
    // value, which has to be tested before the value is used.
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded()) return ErrorResponse(400, "malformed_json", "the body is no JSON");
    if (!json.is_object()) return InvalidRequest("the body is a JSON object");
    std::string machine;
    // These tell a member that was left out from one that is empty. An empty name or key passes
    // here and is judged by the later checks, while an empty machine counts as missing.
    bool named = false, keyed = false, tokened = false;
    for (const auto& member : json.items()) {
        const std::string& field = member.key();
        // Unknown members are refused rather than skipped, so a misspelt field is reported to the
        // caller. A token is such an unknown member when an activation is asked for.
        if (field != "name" && field != "encoding" && field != "key" && field != "machine" &&
            (field != "token" || !with_token)) {
            return InvalidRequest("the body has no member \"" + field + "\"");
        }
        if (!member.value().is_string()) return InvalidRequest(field + " is a string");
        const std::string value = member.value().get<std::string>();
        if (field == "name") ask.name.name = value;
        if (field == "encoding") ask.name.encoding = value;
        if (field == "key") ask.key = value;
        if (field == "machine") machine = value;
        if (field == "token") ask.token = value;
        named |= field == "name";
        keyed |= field == "key";
        tokened |= field == "token";
    }
    if (!named || !keyed || machine.empty() || (with_token && !tokened)) {
        return InvalidRequest(with_token
                                  ? "a deactivation has a name, a key, a machine and its token"
                                  : "an activation has a name, a key and a machine");
    }
    HttpResponse refused = TakeMachine(machine, ask);
    return refused.status != 0 ? refused : PrepareName(ask);
}

// Empty response when the key is a license of the vendor's for the name
// (revoked or not: the database says), its fields read; a license
// expired refused only when expired_too. A key of no license tells
// nothing of any serial.
HttpResponse CheckLicense(ServerContext& context, const HttpRequest* request, const Ask& ask,
                          int64_t now, bool expired_too, VornCryptLicense& fields) {
    // The check takes the day as a count since the epoch: 1700000000 seconds / 86400 gives day
    // 19675.
    const VornCryptKeyStatus status =
        VornCryptLicense_Check(&context.key.Public(), ask.name.bytes.c_str(), ask.key.c_str(),
                               static_cast<int32_t>(now / 86400), nullptr, 0, &fields, nullptr);
    if (status == VORNCRYPT_KEY_PLAIN_VALID) {
        return ErrorResponse(403, "not_a_license", "a plain key has no seats to activate");
    }
    // Activation passes true, so an expired license gets no lease. Deactivation passes false and
    // falls through to the empty response, so a seat can still be given back after the license has
    // expired.
    if (status == VORNCRYPT_LICENSE_EXPIRED && expired_too) {
        return ErrorResponse(403, "license_expired", "the license has expired");
    }
    if (status != VORNCRYPT_LICENSE_VALID && status != VORNCRYPT_LICENSE_EXPIRED) {
        // A wrong key counts against the client that sent it. The request is null for request
        // texts, which come through an admin's token or the command line, and then nobody is
        // charged with the failure.
        if (request != nullptr) context.limiter.Failed(request->client, now);
        return ErrorResponse(403, "invalid_key",
                             "the key is no license of this vendor's for this name");
    }
    return {0, {}, {}, {}, {}};
}

// Returns the problem, empty on success, and leaves token untouched when signing fails. The key's
// Sign lends the private key and the one-time number to the lambda only for the call, and the
// lambda's own result decides whether text was filled.
std::string SignToken(ServerContext& context, const Ask& ask, const ActivationRecord& record,
                      std::string& token) {
    const VornCryptActivation facts{record.serial, static_cast<uint16_t>(record.seat),
                                    static_cast<uint32_t>(record.lease_end)};
    char text[133];
    const std::string problem =
        context.key.Sign([&](const BigNumber& key, const BigNumber& one_time) {
            return VornCryptActivation_Sign(&key, &one_time, ask.name.bytes.c_str(),
                                            ask.key.c_str(), ask.machine_id, &facts, text);
        });
    if (problem.empty()) token = text;
    return problem;
}

// The seat for the machine, its own again when it holds one (a renewal),
// else a free one; committed before the token is signed, so that no
// token is given for a seat not on record. Empty response when granted.
HttpResponse Activate(ServerContext& context, const HttpRequest* request, const Ask& ask,
                      ActivationRecord& granted, std::string& token) {
    // The same now serves the expiry check, the search for ended leases and the new lease, so they
    // cannot disagree when a minute turns over in the middle of a request.
    const int64_t now = Now(), minute = now / 60;
    VornCryptLicense fields{};
    HttpResponse refused = CheckLicense(context, request, ask, now, true, fields);
    if (refused.status != 0) return refused;
    enum class Result { kGranted, kRevoked, kFull } result = Result::kGranted;
    int active = 0;
    bool renewed = false;
    // The block returns false to give up its changes, and result says why. It sets result, granted
    // and renewed itself on the paths that use them, so a second run of the block would not see
    // values left by a first.
    const StorageOutcome outcome = context.storage.Write([&](Transaction& transaction) {
        // Asked inside the transaction and ahead of the machine's own record, so a revoked license
        // is refused renewals as well as new seats.
        if (transaction.Revoked(fields.serial)) {
            result = Result::kRevoked;
            return false;
        }
        // Comes before any seat is looked up, as in the other writes that change leases. The
        // result is the number of the next seat never given, used below only when no ended seat is
        // found.
        const int next = transaction.LockSeats(fields.serial);
        granted = ActivationRecord{};
        // A machine already on record keeps its seat number and skips the search below, so it can
        // renew even when every seat is taken.
        renewed = transaction.ActivationOf(fields.serial, ask.machine, granted);
        if (!renewed) {
            // A seat whose lease ended, else one never given.
            granted.seat = transaction.EndedSeat(fields.serial, fields.seats, minute);
            // Seats are numbered from 1, and 0 means none found. With 3 seats, next = 3 still
            // gives the last one, while next = 4 leaves seat at 0 and the license is full.
            if (granted.seat == 0 && next <= fields.seats) granted.seat = next;
            if (granted.seat == 0) {
                active = transaction.HeldSeats(fields.serial, minute);
                result = Result::kFull;
                return false;
            }
            granted.serial = fields.serial;
            granted.machine = ask.machine;
            granted.first = now;
        }
        granted.renewed = now;
        // Rounds up to a whole minute, so that a lease is never shorter than the setting. With now
        // = 1000 and 10 minutes, 1600 seconds is 26.7 minutes, and (1000 + 600 + 59) / 60 gives
        // 27.
        granted.lease_end = (now + context.activations.lease_minutes * 60 + 59) / 60;
        transaction.SaveActivation(granted, minute);
        result = Result::kGranted;
        return true;
    });
    // Only these two outcomes are failures of the storage itself. A rollback is the block's own
    // refusal, and result explains it below.
    if (outcome == StorageOutcome::kUnavailable || outcome == StorageOutcome::kFull) {
        return StorageFailure(context, outcome);
    }
    if (result == Result::kRevoked) {
        return ErrorResponse(403, "license_revoked", "the license has been revoked");
    }
    if (result == Result::kFull) {
        HttpResponse full = ErrorResponse(409, "seats_full", "every seat of the license is taken");
        // The two counts are added to the finished error body. ActivateOffline looks for seats and
        // active there to build its message, so the names must stay the same in both places.
        nlohmann::ordered_json body = nlohmann::ordered_json::parse(full.body);
        body["seats"] = fields.seats;
        body["active"] = active;
        full.body = body.dump();
        return full;
    }
    const std::string failure = SignToken(context, ask, granted, token);
    // The seat is already on record at this point and stays so. When the same machine asks again
    // it is found by ActivationOf and gets that seat as a renewal, not a second one.
    if (!failure.empty()) return ErrorResponse(503, "cannot_sign", failure);
    context.metrics.Activation(renewed);
    return {0, {}, {}, {}, {}};
}

HttpResponse TokenReply(const ActivationRecord& granted, const std::string& token) {
    nlohmann::ordered_json json;
    json["token"] = token;
    json["seat"] = granted.seat;
    json["lease_ends"] = FormatMinute(granted.lease_end);
    return JsonResponse(200, json);
}

// A serial of the path: plain decimal digits of at most 4294967295.
bool ParseSerial(const std::string& text, uint32_t& serial) {
    // The limit of ten digits keeps std::stoull from overflowing and throwing. A value such as
    // 4294967296 still gets through to the cast, which makes it 0, so serial means something only
    // when the result is true.
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long long number = std::stoull(text);
    serial = static_cast<uint32_t>(number);
    return number <= UINT32_MAX;
}

nlohmann::ordered_json ActivationJson(const ActivationRecord& record, int64_t minute) {
    nlohmann::ordered_json json;
    json["machine"] = record.machine;
    json["seat"] = record.seat;
    json["activated"] = FormatTime(record.first);
    json["renewed"] = FormatTime(record.renewed);
    json["lease_ends"] = FormatMinute(record.lease_end);
    // A lease that ends in the current minute has ended. Deactivation draws the same line with
    // lease_end <= minute.
    json["active"] = record.lease_end > minute;
    return json;
}

}  // namespace

HttpResponse ActivateRoute(ServerContext& context, const HttpRequest& request) {
    Ask ask;
    HttpResponse refused = ReadAsk(request.body, false, ask);
    if (refused.status != 0) return refused;
    ActivationRecord granted;
    std::string token;
    refused = Activate(context, &request, ask, granted, token);
    return refused.status != 0 ? refused : TokenReply(granted, token);
}

// The key has to be right and the token has to belong to this license and machine, but neither an
// expired license nor a revoked one stops a seat from being given back. A machine with no running
// lease gets status 200 with freed false, not an error.
HttpResponse DeactivateRoute(ServerContext& context, const HttpRequest& request) {
    Ask ask;
    HttpResponse refused = ReadAsk(request.body, true, ask);
    if (refused.status != 0) return refused;
    const int64_t now = Now(), minute = now / 60;
    VornCryptLicense fields{};
    refused = CheckLicense(context, &request, ask, now, false, fields);
    if (refused.status != 0) return refused;
    // The token proves that the machine holds, or held, the seat.
    VornCryptActivation proof{};
    // Only an invalid token is refused. A genuine one that has run out goes on, and the record
    // read in the transaction decides whether there is still a lease to end.
    if (VornCryptActivation_Check(&context.key.Public(), ask.name.bytes.c_str(), ask.key.c_str(),
                                  ask.machine_id, ask.token.c_str(), minute,
                                  &proof) == VORNCRYPT_TOKEN_INVALID) {
        context.limiter.Failed(request.client, now);
        return ErrorResponse(403, "invalid_token",
                             "the token is none of this license's for this machine");
    }
    enum class Result { kFreed, kNone, kChurn } result = Result::kNone;
    int seat = 0;
    int64_t retry_after = 0;
    const ActivationSettings& settings = context.activations;
    const StorageOutcome outcome = context.storage.Write([&](Transaction& transaction) {
        transaction.LockSeats(fields.serial);
        result = Result::kNone;
        ActivationRecord record;
        // Only a seat whose lease holds is freed, and counts against the
        // limit: one that ran out frees nothing a token still holds.
        if (!transaction.ActivationOf(fields.serial, ask.machine, record) ||
            record.lease_end <= minute) {
            return true;
        }
        seat = record.seat;
        // Deactivations of this license within the last churn_seconds, whatever machine they came
        // from, so the limit is one for the whole license.
        const std::vector<int64_t> recent =
            transaction.Deactivations(fields.serial, now - settings.churn_seconds);
        if (static_cast<int64_t>(recent.size()) >= settings.churn_limit) {
            // Finds the entry that must leave the window before one more is allowed. With limit 2,
            // times 100, 200, 300, a window of 1000 and now = 400, oldest is 1 and the wait is 200
            // + 1000 - 400 + 1 = 801 seconds. At 1201 only 300 is left, one below the limit. With
            // limit 0 the index would be past the end, so the whole window is given instead.
            const size_t oldest = recent.size() - static_cast<size_t>(settings.churn_limit);
            retry_after = settings.churn_limit == 0
                              ? settings.churn_seconds
                              : recent[oldest] + settings.churn_seconds - now + 1;
            result = Result::kChurn;
            return false;
        }
        // The count and the end of the lease are committed together, so no seat is freed without
        // counting against the limit.
        transaction.RecordDeactivation(fields.serial, now);
        transaction.EndLease(fields.serial, ask.machine, minute);
        result = Result::kFreed;
        return true;
    });
    if (outcome == StorageOutcome::kUnavailable || outcome == StorageOutcome::kFull) {
        return StorageFailure(context, outcome);
    }
    if (result == Result::kChurn) {
        HttpResponse churn = ErrorResponse(
            429, "churn_limit",
            "the license has freed as many seats by deactivation as it may for now; wait");
        churn.headers.emplace_back("Retry-After", std::to_string(retry_after));
        return churn;
    }
    nlohmann::ordered_json json;
    json["freed"] = result == Result::kFreed;
    if (result == Result::kFreed) {
        json["seat"] = seat;
        context.metrics.Deactivation();
    }
    return JsonResponse(200, json);
}

// For /v1/licenses/42/activations/ab the serial is 42 and the machine ab. Only the shape of the
// path is judged here: the routes parse both texts and refuse bad ones. The serial may be written
// even when the result is false, so callers should use the two only on true.
bool ActivationsPath(const std::string& path, std::string& serial, std::string& machine) {
    const size_t prefix = sizeof kLicensesPrefix - 1, part = sizeof kActivationsPart - 1;
    if (path.compare(0, prefix, kLicensesPrefix) != 0) return false;
    const size_t slash = path.find('/', prefix);
    if (slash == std::string::npos || slash == prefix ||
        path.compare(slash, part, kActivationsPart) != 0) {
        return false;
    }
    serial = path.substr(prefix, slash - prefix);
    const std::string rest = path.substr(slash + part);
    if (rest.empty()) {
        machine.clear();
        return true;
    }
    // Refuses a longer word such as /activationsX, a bare slash at the end and any further part
    // after the machine.
    if (rest[0] != '/' || rest.size() == 1 || rest.find('/', 1) != std::string::npos) return false;
    machine = rest.substr(1);
    return true;
}

// The serial is not checked against the licenses, so one without activations gets status 200 and
// an empty array.
HttpResponse LicenseActivationsRoute(ServerContext& context, const HttpRequest& request,
                                     const std::string& serial_text) {
    HttpResponse refused = Authorize(context, request, kScopeRead);
    if (refused.status != 0) return refused;
    uint32_t serial = 0;
    if (!ParseSerial(serial_text, serial))
        return InvalidRequest("SERIAL is a number from 0 to 4294967295");
    std::vector<ActivationRecord> records;
    const StorageOutcome outcome = context.storage.Read(
        [&](Transaction& transaction) { records = transaction.Activations(serial); });
    if (outcome != StorageOutcome::kCommitted) return StorageFailure(context, outcome);
    const int64_t minute = Now() / 60;
    nlohmann::ordered_json json;
    json["serial"] = serial;
    json["activations"] = nlohmann::ordered_json::array();
    for (const ActivationRecord& record : records) {
        json["activations"].push_back(ActivationJson(record, minute));
    }
    return JsonResponse(200, json);
}

// The admin's way to free a seat needs no key or token from the machine, and it neither checks the
// churn limit nor records a deactivation that would count towards it.
HttpResponse FreeSeatRoute(ServerContext& context, const HttpRequest& request,
                           const std::string& serial_text, const std::string& machine_text) {
    HttpResponse refused = Authorize(context, request, kScopeIssue);
    if (refused.status != 0) return refused;
    uint32_t serial = 0;
    // Only its machine is used, so that the path's text goes through the same TakeMachine as an
    // activation's and matches the stored spelling.
    Ask ask;
    if (!ParseSerial(serial_text, serial))
        return InvalidRequest("SERIAL is a number from 0 to 4294967295");
    refused = TakeMachine(machine_text, ask);
    if (refused.status != 0) return refused;
    bool freed = false;
    const int64_t minute = Now() / 60;
    const StorageOutcome outcome = context.storage.Write([&](Transaction& transaction) {
        transaction.LockSeats(serial);
        freed = transaction.EndLease(serial, ask.machine, minute);
        // False when no lease was ended, which rolls back a transaction that had nothing to save
        // and leads to the 404 below.
        return freed;
    });
    if (outcome == StorageOutcome::kUnavailable || outcome == StorageOutcome::kFull) {
        return StorageFailure(context, outcome);
    }
    if (!freed) {
        return ErrorResponse(404, "no_such_activation", "the machine holds no seat of it now");
    }
    nlohmann::ordered_json json;
    json["freed"] = true;
    return JsonResponse(200, json);
}

namespace {

// Empty response when text is a request, read into ask.
HttpResponse ReadRequestText(const std::string& text, Ask& ask) {
    ActivationRequest read;
    const std::string problem = ReadActivationRequest(text, read);
    if (!problem.empty()) return InvalidRequest(problem);
    ask.name.name = read.name;
    ask.name.encoding = read.encoding;
    ask.key = read.key;
    HttpResponse refused = TakeMachine(read.machine, ask);
    return refused.status != 0 ? refused : PrepareName(ask);
}

}  // namespace

HttpResponse OfflineRoute(ServerContext& context, const HttpRequest& request) {
    HttpResponse refused = Authorize(context, request, kScopeIssue);
    if (refused.status != 0) return refused;
    Ask ask;
    refused = ReadRequestText(request.body, ask);
    if (refused.status != 0) return refused;
    ActivationRecord granted;
    std::string token;
    // A null request keeps a wrong key in a customer's text from counting against the admin who
    // passed it on.
    refused = Activate(context, nullptr, ask, granted, token);
    return refused.status != 0 ? refused : TokenReply(granted, token);
}

std::string ActivateOffline(ServerContext& context, const std::string& text, std::string& token) {
    Ask ask;
    ActivationRecord granted;
    HttpResponse refused = ReadRequestText(text, ask);
    if (refused.status == 0) refused = Activate(context, nullptr, ask, granted, token);
    if (refused.status == 0) return {};
    const nlohmann::json error = nlohmann::json::parse(refused.body, nullptr, false);
    // Turns the HTTP refusal into one line for the command line, for example "seats_full: every
    // seat of the license is taken (3 of 3 active)".
    std::string reason = error.value("error", "") + ": " + error.value("message", "");
    if (error.contains("seats")) {
        reason += " (" + std::to_string(error["active"].get<int>()) + " of " +
                  std::to_string(error["seats"].get<int>()) + " active)";
    }
    return reason;
}
