/*
 * Serves the admin's routes that look up, issue, revoke and restore keys, and holds the bearer
 * token check that the admin's activation routes use too. Each route calls Authorize before it
 * reads anything else of the request, then checks the input in full, and only then opens a storage
 * transaction. A response with status 0 means that a check passed. Changes are made and signed
 * inside one transaction, so a signing failure rolls back everything that the request had written.
 */
#include "admin.h"

#include <nlohmann/json.hpp>

#include "calendar.h"
#include "issuing.h"
#include "key_items.h"
#include "revocation.h"

namespace {

constexpr int kMostFound = 1000;
constexpr size_t kLongestReason = 1000;

const char kBearer[] = "Bearer ";

// Plain decimal digits up to most.
bool ParseNumber(const std::string& text, uint64_t most, uint64_t& number) {
    // Nineteen digits are enough for INT64_MAX and always fit in 64 unsigned bits, so std::stoull
    // cannot throw. The number is written even when it is above most, so it counts only when the
    // result is true.
    if (text.empty() || text.size() > 19 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    number = std::stoull(text);
    return number <= most;
}

// With limit 100 and exactly 100 keys, after is the last key's id, and the next page may turn out
// empty; with 99 it is null. IssueKeyRoute passes limit 0, which a list with keys in it never
// equals, so its after is null.
HttpResponse KeysReply(int status, const std::vector<KeyRecord>& keys, int limit) {
    nlohmann::ordered_json json;
    json["keys"] = nlohmann::ordered_json::array();
    for (const KeyRecord& key : keys) json["keys"].push_back(KeyJson(key, true));
    // A full page may have more after it: the id to ask after next.
    json["after"] = static_cast<int>(keys.size()) == limit && !keys.empty()
                        ? nlohmann::ordered_json(keys.back().id)
                        : nlohmann::ordered_json();
    return JsonResponse(status, json);
}

// Empty response when the query names one way to look keys up.
HttpResponse ReadQuery(const HttpRequest& request, KeyQuery& query) {
    const std::string *order = request.Query("order"), *serial = request.Query("serial"),
                      *name = request.Query("name"), *from = request.Query("from"),
                      *to = request.Query("to");
    // Each test adds 0 or 1, and from and to count as one way together. A query with only one of
    // the two therefore passes here and is refused where the days are parsed.
    const int ways = (order != nullptr) + (serial != nullptr) + (name != nullptr) +
                     (from != nullptr || to != nullptr);
    if (ways != 1)
        return InvalidRequest("look keys up by one of order, serial, name, or from and to");
    uint64_t number = 0;
    if (const std::string* after = request.Query("after")) {
        if (!ParseNumber(*after, INT64_MAX, number)) return InvalidRequest("after is a key's id");
        query.after = static_cast<int64_t>(number);
    }
    if (const std::string* limit = request.Query("limit")) {
        if (!ParseNumber(*limit, kMostFound, number) || number == 0) {
            return InvalidRequest("limit is a number from 1 to 1000");
        }
        query.limit = static_cast<int>(number);
    }
    if (order != nullptr) {
        query.by = KeyQuery::By::kOrder;
        query.text = *order;
    } else if (serial != nullptr) {
        if (!ParseNumber(*serial, UINT32_MAX, number)) {
            return InvalidRequest("serial is a number from 0 to 4294967295");
        }
        query.by = KeyQuery::By::kSerial;
        query.serial = static_cast<uint32_t>(number);
    } else if (name != nullptr) {
        query.by = KeyQuery::By::kName;
        // The name is searched for in its cooked form, not as it was typed.
        query.text = Cooked(CookText, *name);
    } else {
        int64_t first = 0, last = 0;
        if (from == nullptr || to == nullptr || !ParseDay(*from, first) || !ParseDay(*to, last) ||
            last < first) {
            return InvalidRequest("from and to are days YYYY-MM-DD, from no later than to");
        }
        query.by = KeyQuery::By::kIssued;
        // The days become seconds, and to is the first second of the day after the last. For
        // 2024-01-01 alone, day 19723, the range runs from 1704067200 to 1704153600.
        query.from = first * 86400;
        query.to = (last + 1) * 86400;  // the whole of the last day
    }
    return {0, {}, {}, {}, {}};
}

}  // namespace

// A missing or differently formed header gives 401 and is not counted, an unknown token gives 401
// and counts against the client, and a known token without the scope gives 403 and is not counted.
// Callers must return any response whose status is not 0.
HttpResponse Authorize(ServerContext& context, const HttpRequest& request, unsigned scope) {
    const int64_t now = Now();
    const std::string* header = request.Header("Authorization");
    if (header == nullptr || header->compare(0, sizeof kBearer - 1, kBearer) != 0) {
        HttpResponse response =
            ErrorResponse(401, "missing_token", "this route needs Authorization: Bearer TOKEN");
        response.headers.emplace_back("WWW-Authenticate", "Bearer");
        return response;
    }
    const unsigned scopes = ScopesOf(context.admin_tokens, header->substr(sizeof kBearer - 1));
    if (scopes == 0) {
        context.limiter.Failed(request.client, now);
        HttpResponse response = ErrorResponse(401, "bad_token", "the token is not one of ours");
        response.headers.emplace_back("WWW-Authenticate", "Bearer error=\"invalid_token\"");
        return response;
    }
    // Scopes are bits of one number, and ScopesOf gives 0 for a token it does not know, which is
    // why that case is answered first.
    if ((scopes & scope) == 0) {
        return ErrorResponse(403, "forbidden", "the token has not the scope of this route");
    }
    return {0, {}, {}, {}, {}};
}

HttpResponse FindKeysRoute(ServerContext& context, const HttpRequest& request) {
    HttpResponse refused = Authorize(context, request, kScopeRead);
    if (refused.status != 0) return refused;
    KeyQuery query;
    refused = ReadQuery(request, query);
    if (refused.status != 0) return refused;
    std::vector<KeyRecord> keys;
    const StorageOutcome outcome =
        context.storage.Read([&](Transaction& transaction) { keys = transaction.FindKeys(query); });
    if (outcome != StorageOutcome::kCommitted) return StorageFailure(context, outcome);
    return KeysReply(200, keys, query.limit);
}

HttpResponse IssueKeyRoute(ServerContext& context, const HttpRequest& request) {
    HttpResponse refused = Authorize(context, request, kScopeIssue);
    if (refused.status != 0) return refused;
    const nlohmann::json json = nlohmann::json::parse(request.body, nullptr, false);
    if (json.is_discarded()) return ErrorResponse(400, "malformed_json", "the body is no JSON");
    if (!json.is_object()) return InvalidRequest("the body is a JSON object");
    KeyItem item;
    KeyName name;
    bool product_given = false, name_given = false;
    // Name and encoding belong to the KeyName and are taken here. Every other member goes to
    // TakeItemMember, whose problem text, if any, ends the request.
    for (const auto& member : json.items()) {
        if (member.key() == "name" || member.key() == "encoding") {
            if (!member.value().is_string()) return InvalidRequest(member.key() + " is a string");
            (member.key() == "name" ? name.name : name.encoding) =
                member.value().get<std::string>();
            name_given |= member.key() == "name";
            continue;
        }
        product_given |= member.key() == "product";
        const std::string problem = TakeItemMember(member.key(), member.value(), "the key", item);
        if (!problem.empty()) return InvalidRequest(problem);
    }
    if (!name_given) return InvalidRequest("a key needs a name");
    std::string problem = CheckItem(item, product_given, "the key");
    if (!problem.empty()) return InvalidRequest(problem);
    bool unknown_encoding = false;
    // Done once, before the transaction, since all copies are issued to the same name.
    problem = PrepareKeyName(name, unknown_encoding);
    if (!problem.empty()) {
        return ErrorResponse(400, unknown_encoding ? "unknown_encoding" : "invalid_name", problem);
    }
    const int64_t now = Now();
    std::vector<KeyRecord> keys;
    std::string failure;
    const StorageOutcome outcome = context.storage.Write([&](Transaction& transaction) {
        // Starts the list afresh, so that a second run of the block could not report keys of a
        // first.
        keys.clear();
        // All copies or none: if the third of five cannot be signed, the two already inserted are
        // rolled back with it. The place numbers the copies from 0.
        for (int copy = 0; copy < item.quantity; ++copy) {
            KeyRecord key;
            key.place = copy;
            failure = SignKey(context.key, transaction, item, name, now, key);
            if (!failure.empty()) return false;
            transaction.InsertKey(key);
            keys.push_back(key);
        }
        return true;
    });
    // The block returns false only after a signing failure, so a rollback here always has a text
    // in failure.
    if (outcome == StorageOutcome::kRolledBack) return ErrorResponse(503, "cannot_issue", failure);
    if (outcome != StorageOutcome::kCommitted) return StorageFailure(context, outcome);
    context.metrics.KeysIssued(keys.size());
    return KeysReply(201, keys, 0);
}

// One route for both directions. With revoke false the body is not read and the reason stays
// empty.
HttpResponse RevokeRoute(ServerContext& context, const HttpRequest& request,
                         const std::string& serial_text, bool revoke) {
    HttpResponse refused = Authorize(context, request, kScopeRevoke);
    if (refused.status != 0) return refused;
    uint64_t serial = 0;
    if (!ParseNumber(serial_text, UINT32_MAX, serial)) {
        return InvalidRequest("SERIAL is a number from 0 to 4294967295");
    }
    std::string reason;
    if (revoke) {
        const nlohmann::json json =
            nlohmann::json::parse(request.body.empty() ? "{}" : request.body, nullptr, false);
        if (json.is_discarded()) return ErrorResponse(400, "malformed_json", "the body is no JSON");
        // The size test refuses members other than reason: {} and {"reason": "x"} pass, while
        // {"why": "x"} has one member where none is allowed. An empty body was read as {} and
        // gives an empty reason.
        const auto given = json.is_object() ? json.find("reason") : json.end();
        if (!json.is_object() || (given != json.end() && !given->is_string()) ||
            json.size() > (given != json.end() ? 1u : 0u)) {
            return InvalidRequest("the body is {\"reason\": TEXT}");
        }
        if (given != json.end()) reason = given->get<std::string>();
        if (reason.size() > kLongestReason) return InvalidRequest("a reason is at most 1000 bytes");
    }
    const int64_t now = Now();
    std::vector<KeyRecord> keys;
    std::string failure;
    const StorageOutcome outcome = context.storage.Write([&](Transaction& transaction) {
        KeyQuery query;
        query.by = KeyQuery::By::kSerial;
        query.serial = static_cast<uint32_t>(serial);
        keys = transaction.FindKeys(query);
        // An empty list on rollback is what later tells an unknown serial (404) from a failure to
        // sign (503), so keys must not be cleared on the way.
        if (keys.empty()) return false;
        // Revoking a revoked license keeps its first time and reason.
        if ((keys[0].revoked != 0) == revoke) return true;
        // A time of 0 stands for not revoked, so the same call also restores a license. The list
        // is renewed in the same transaction: if that fails, the mark is rolled back too, and
        // record and list do not drift apart.
        transaction.SetRevoked(query.serial, revoke ? now : 0, reason);
        failure = RenewList(transaction, context.key, now);
        if (!failure.empty()) return false;
        // Read again so that the reply shows the new state and not the one found before the
        // change.
        keys = transaction.FindKeys(query);
        return true;
    });
    if (outcome == StorageOutcome::kRolledBack) {
        return keys.empty() ? ErrorResponse(404, "no_such_license", "no license has this serial")
                            : ErrorResponse(503, "cannot_sign", failure);
    }
    if (outcome != StorageOutcome::kCommitted) return StorageFailure(context, outcome);
    // The block commits only after it has found at least one key, so the first element exists
    // here.
    return JsonResponse(200, KeyJson(keys[0], true));
}
