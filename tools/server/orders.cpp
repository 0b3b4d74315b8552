/*
 * Answers a store's signed order with keys that are signed and stored in one write transaction.
 * PlaceOrder first checks the signature against the raw body, then ReadOrder turns the body into
 * an Order, and only then is storage touched. Inside the transaction the signature is used up, the
 * order id is claimed with a digest of the request, and the keys are made or, for a repeated
 * order, looked up. Reply puts both cases in the same form. Helpers report trouble as text, empty
 * for none, or as a response whose status is not 0.
 */
#include "orders.h"

#include <nlohmann/json.hpp>

#include "key_items.h"
#include "order_signature.h"
#include "sha256.h"

namespace {

// Counted in bytes, not characters. The refusal in ReadOrder spells out 200 by hand, so the two
// change together.
constexpr size_t kLongestOrderId = 200;

struct Order {
    std::string id;
    KeyName name;
    std::vector<KeyItem> items;
    std::string request;  // the digest of what it asks for
};

// Counts the refusal against the client in the limiter that HandleRequest asks before it routes.
// Faults in the body are answered without this, so a signed but mistaken order does not bring its
// store nearer to a 429.
HttpResponse Refused(ServerContext& context, const HttpRequest& request, int64_t now,
                     const std::string& code, const std::string& message) {
    context.limiter.Failed(request.client, now);
    return ErrorResponse(401, code, message);
}

std::string Hex(const Sha256Digest& digest) {
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const uint8_t byte : digest) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, hence below
// 0x20, and every accented id would be refused.
bool PrintableId(const std::string& id) {
    for (const char c : id) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    }
    return !id.empty() && id.size() <= kLongestOrderId;
}

// Stops at the first problem and returns its text. Items read before it stay in order, so after a
// failure the caller has to drop the whole order.
std::string ReadItems(const nlohmann::json& items, Order& order) {
    if (!items.is_array() || items.empty()) return "items is an array of at least one item";
    int keys = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string where = "items[" + std::to_string(i) + "]";
        if (!items[i].is_object()) return where + " is an object";
        KeyItem item;
        bool product_given = false;
        for (const auto& member : items[i].items()) {
            // Remembers that the member was present at all, whichever position it has among the
            // others; CheckItem gets this beside the item.
            product_given |= member.key() == "product";
            const std::string problem = TakeItemMember(member.key(), member.value(), where, item);
            if (!problem.empty()) return problem;
        }
        std::string problem = CheckItem(item, product_given, where);
        if (!problem.empty()) return problem;
        keys += item.quantity;
        // Tested after each item, so the sum ends at the first excess and the limit holds for the
        // order as a whole, not for one item.
        if (keys > kMostKeysAsked) {
            return "an order asks for at most " + std::to_string(kMostKeysAsked) + " keys";
        }
        order.items.push_back(item);
    }
    return {};
}

// Empty response when the body is an order, read into order.
HttpResponse ReadOrder(const std::string& body, Order& order) {
    // With false as the last argument a syntax error gives a discarded value instead of an
    // exception, which HandleRequest would turn into a 500.
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded()) return ErrorResponse(400, "malformed_json", "the body is no JSON");
    if (!json.is_object()) return InvalidRequest("the body is a JSON object");
    for (const auto& member : json.items()) {
        const std::string& name = member.key();
        // Unknown members are refused because a misspelt optional one would otherwise pass
        // unnoticed: with "encodng" the name would be read as if no encoding had been given.
        if (name != "order" && name != "name" && name != "encoding" && name != "items") {
            return InvalidRequest("an order has no member \"" + name + "\"");
        }
    }
    const auto order_id = json.find("order");
    // The type is tested before get, which throws on anything but a string; the order of these
    // conditions is needed.
    if (order_id == json.end() || !order_id->is_string() ||
        !PrintableId(order_id->get<std::string>())) {
        return InvalidRequest(
            "order is the store's id of the order, a string of 1 to 200 characters "
            "without control characters");
    }
    order.id = order_id->get<std::string>();
    const auto name = json.find("name");
    if (name == json.end() || !name->is_string() ||
        name->get<std::string>().size() > kLongestName) {
        return InvalidRequest("name is a string of at most 4096 bytes");
    }
    order.name.name = name->get<std::string>();
    const auto encoding = json.find("encoding");
    if (encoding != json.end()) {
        if (!encoding->is_string())
            return InvalidRequest("encoding is a string, such as windows-1252");
        order.name.encoding = encoding->get<std::string>();
    }
    const auto items = json.find("items");
    const std::string problem =
        items == json.end() ? "an order needs items" : ReadItems(*items, order);
    if (!problem.empty()) return InvalidRequest(problem);
    bool unknown_encoding = false;
    const std::string refused = PrepareKeyName(order.name, unknown_encoding);
    if (!refused.empty()) {
        return ErrorResponse(400, unknown_encoding ? "unknown_encoding" : "invalid_name", refused);
    }
    // The request as parsed, its members in one order: the same order sent
    // again with other spacing or member order is the same request.
    Sha256Digest digest;
    // Only object members are sorted. Arrays keep their order and nothing is filled in, so
    // swapping two items, or writing out a member left out before, gives another digest and thus a
    // conflict under the same id.
    if (!Sha256(json.dump(), digest)) return ErrorResponse(500, "internal_error", "SHA-256 failed");
    order.request = Hex(digest);
    // Status 0 is the sign for "no refusal" that PlaceOrder tests. It is set explicitly because a
    // default response is what Reply sends as a success.
    return {0, {}, {}, {}, {}};
}

// The query wins over the header: format=json gives JSON whatever Accept says. Without it, text
// needs an Accept that names text/plain and not application/json, so a client listing both gets
// JSON.
bool WantsText(const HttpRequest& request) {
    const std::string* format = request.Query("format");
    if (format != nullptr) return *format == "text";
    const std::string* accept = request.Header("Accept");
    return accept != nullptr && accept->find("text/plain") != std::string::npos &&
           accept->find("application/json") == std::string::npos;
}

HttpResponse Reply(const HttpRequest& request, const std::string& order,
                   const std::vector<KeyRecord>& keys) {
    HttpResponse response;
    if (WantsText(request)) {
        response.content_type = "text/plain; charset=utf-8";
        for (const KeyRecord& key : keys) response.body += key.key + "\n";
        return response;
    }
    // The ordered type keeps "order" ahead of "keys"; the plain one would sort them.
    nlohmann::ordered_json json;
    json["order"] = order;
    // Made an array at once, since a member that is never pushed to would be written as null.
    json["keys"] = nlohmann::ordered_json::array();
    for (const KeyRecord& key : keys) json["keys"].push_back(KeyJson(key, false));
    return JsonResponse(200, json);
}

}  // namespace

HttpResponse PlaceOrder(ServerContext& context, const HttpRequest& request) {
    // Read once, so the signature check, the claim, the keys and the limiter all work with the
    // same second.
    const int64_t now = Now();
    const CheckedSignature signature = CheckOrderSignature(
        context.order_secrets, request.Header("VornCrypt-Signature"), request.body, now);
    switch (signature.verdict) {
        case SignatureVerdict::kMissing:
            return Refused(context, request, now, "missing_signature",
                           "an order needs a VornCrypt-Signature header");
        case SignatureVerdict::kMalformed:
            return Refused(context, request, now, "malformed_signature",
                           "the VornCrypt-Signature header is t=UNIX_SECONDS,v1=HEX");
        case SignatureVerdict::kStale:
            return Refused(context, request, now, "stale_signature",
                           "the signature's time is more than 300 seconds from the server's");
        case SignatureVerdict::kWrong:
            return Refused(context, request, now, "bad_signature",
                           "the signature is not that of the body under the order secret");
        case SignatureVerdict::kValid:
            break;
    }
    Order order;
    HttpResponse refused = ReadOrder(request.body, order);
    // The signature is not yet used up here, as that happens in the transaction below.
    if (refused.status != 0) return refused;

    // Carries the decision out of the transaction, whose own outcome tells only how storage fared.
    enum class Result { kKeys, kReplayed, kConflict, kFailed } result = Result::kKeys;
    std::vector<KeyRecord> keys;
    std::string failure;
    bool issued = false;
    const StorageOutcome outcome = context.storage.Write([&](Transaction& transaction) {
        // Cleared so that a further run of this function would start from nothing: key.place is
        // taken from keys.size(), and leftovers would shift it.
        keys.clear();
        issued = false;
        // A signature is taken once: the same request sent again by
        // someone who saw it is refused, while a store's retry, signed
        // anew, is answered from the record.
        if (!transaction.UseSignature(signature.used, signature.time + kSignatureTolerance + 1)) {
            result = Result::kReplayed;
            return false;
        }
        switch (transaction.ClaimOrder(order.id, order.request, now)) {
            case OrderClaim::kOther:
                result = Result::kConflict;
                return false;
            case OrderClaim::kSame: {
                KeyQuery query;
                query.by = KeyQuery::By::kOrder;
                query.text = order.id;
                // ReadItems lets no order ask for more keys than this, so the limit cannot cut a
                // repeated answer short.
                query.limit = kMostKeysAsked;
                keys = transaction.FindKeys(query);
                result = Result::kKeys;
                return true;
            }
            case OrderClaim::kNew:
                break;
        }
        for (const KeyItem& item : order.items) {
            for (int copy = 0; copy < item.quantity; ++copy) {
                KeyRecord key;
                key.order = order.id;
                // Counts from 0 through the whole order, not within an item: quantities 2 and 3
                // give places 0, 1 and then 2, 3, 4.
                key.place = static_cast<int>(keys.size());
                failure = SignKey(context.key, transaction, item, order.name, now, key);
                if (!failure.empty()) {
                    result = Result::kFailed;
                    return false;
                }
                transaction.InsertKey(key);
                keys.push_back(key);
            }
        }
        issued = true;
        result = Result::kKeys;
        return true;
    });
    // Has to come before the switch: when storage fails, result may already say kKeys although
    // nothing was committed.
    if (outcome == StorageOutcome::kUnavailable || outcome == StorageOutcome::kFull) {
        return StorageFailure(context, outcome);
    }
    switch (result) {
        case Result::kReplayed:
            return Refused(context, request, now, "replayed_signature",
                           "this signature was used before; a store signs each attempt anew");
        case Result::kConflict:
            return ErrorResponse(409, "order_conflict",
                                 "an order of this id was placed before with another body");
        case Result::kFailed:
            return ErrorResponse(503, "cannot_issue", failure);
        case Result::kKeys:
            break;
    }
    // Only keys made by this request are counted; a repeated order leaves issued false.
    if (issued) context.metrics.KeysIssued(keys.size());
    return Reply(request, order.id, keys);
}
