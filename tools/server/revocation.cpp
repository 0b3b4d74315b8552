/*
 * Builds the signed revocation list, keeps it in storage and serves it. SignedList writes and
 * signs the text, RenewList saves it as the next revision, and EnsureList sees at start that a
 * list valid under this key exists. RevokedRoute never signs; it sends the stored text as it is,
 * with a tag computed from that text, so equal lists have equal tags on every instance.
 */
#include "revocation.h"

#include "calendar.h"
#include "sha256.h"
#include "vorncrypt_license.h"

namespace {

// Clients may keep a list this long before they ask again, and then ask
// whether it changed.
const char kCacheControl[] = "public, max-age=60";

// Uses the first 16 bytes of the digest, which makes 32 hex digits. The quotes belong to the tag,
// and Matches compares with them included.
std::string Etag(const std::string& text) {
    Sha256Digest digest;
    Sha256(text, digest);
    static const char kHex[] = "0123456789abcdef";
    std::string tag = "\"";
    for (size_t i = 0; i < 16; ++i) {
        tag += kHex[digest[i] >> 4];
        tag += kHex[digest[i] & 15];
    }
    return tag + "\"";
}

// If-None-Match names the tag, among others or as *; weak tags compare
// as the strong ones.
bool Matches(const std::string& header, const std::string& tag) {
    size_t at = 0;
    while (at < header.size()) {
        size_t end = header.find(',', at);
        // The last entry has no comma after it; its end is then the header's, and at moves past
        // the size, which ends the loop. Splitting at commas suits these tags, which are hex
        // digits within quotes.
        if (end == std::string::npos) end = header.size();
        std::string one = header.substr(at, end - at);
        while (!one.empty() && one.front() == ' ') one.erase(0, 1);
        while (!one.empty() && one.back() == ' ') one.pop_back();
        // Comes after the trimming, since the mark is looked for only at the very front: ' W/"ab"'
        // becomes '"ab"'.
        if (one.compare(0, 2, "W/") == 0) one.erase(0, 2);
        if (one == "*" || one == tag) return true;
        at = end + 1;
    }
    return false;
}

}  // namespace

// The signature covers the heading and the serial lines, and its own line is added after them.
// When signing fails, text is left holding the unsigned list, so callers look at the returned
// reason before they use it.
std::string SignedList(const VendorKey& key, uint32_t revision, uint32_t minute,
                       const std::vector<uint32_t>& serials, std::string& text) {
    text = "# VornCrypt revocation list: revision " + std::to_string(revision) + ", " +
           std::to_string(serials.size()) + " serials, made " + FormatMinute(minute) + "\n";
    for (const uint32_t serial : serials) text += std::to_string(serial) + "\n";
    // Holds the same revision, count and minute as the heading above; the two have to agree.
    const VornCryptRevocationList facts{revision, static_cast<uint32_t>(serials.size()), minute};
    char line[VORNCRYPT_LIST_SIGNATURE_SIZE];
    const std::string problem =
        key.Sign([&](const BigNumber& private_key, const BigNumber& one_time) {
            return VornCryptRevocation_Sign(&private_key, &one_time, text.data(), text.size(),
                                            &facts, line);
        });
    if (problem.empty()) text += line;
    return problem;
}

// Works in the caller's transaction, so that a revocation and the list that shows it are stored
// together or not at all.
std::string RenewList(Transaction& transaction, const VendorKey& key, int64_t now) {
    StoredList list;
    transaction.FetchList(list, true);
    StoredList next;
    next.revision = list.revision + 1;
    // Whole minutes, rounded down: 1000000059 seconds give 16666667.
    next.minute = static_cast<uint32_t>(now / 60);
    const std::string problem =
        SignedList(key, next.revision, next.minute, transaction.RevokedSerials(), next.text);
    // After a failed signing the stored list stays as it was.
    if (problem.empty()) transaction.SaveList(next);
    return problem;
}

std::string EnsureList(ServerContext& context) {
    std::string problem;
    const StorageOutcome outcome = context.storage.Write([&](Transaction& transaction) {
        StoredList list;
        // Checking with this server's own public key finds a list of another key and a damaged one
        // alike; either is replaced. Only the verdict is wanted, hence the null arguments.
        if (transaction.FetchList(list, true) &&
            VornCryptRevocation_Check(&context.key.Public(), list.text.data(), list.text.size(),
                                      nullptr, nullptr, 0) == VORNCRYPT_LIST_VALID) {
            return true;
        }
        problem = RenewList(transaction, context.key, Now());
        return problem.empty();
    });
    if (outcome == StorageOutcome::kCommitted) return {};
    // No reason from RenewList means that signing was not what failed, so storage is named.
    return problem.empty() ? "cannot store the revocation list" : problem;
}

// Asks for no token, as the list is meant for any client and its signature vouches for it.
HttpResponse RevokedRoute(ServerContext& context, const HttpRequest& request) {
    StoredList list;
    bool found = false;
    const StorageOutcome outcome = context.storage.Read(
        [&](Transaction& transaction) { found = transaction.FetchList(list, false); });
    if (outcome != StorageOutcome::kCommitted) return StorageFailure(context, outcome);
    if (!found) return ErrorResponse(503, "no_list", "the revocation list is not made yet");
    HttpResponse response;
    const std::string tag = Etag(list.text);
    // Both headers are set before the condition is tested, so a 304 carries them too and the
    // client can go on using its copy.
    response.headers.emplace_back("ETag", tag);
    response.headers.emplace_back("Cache-Control", kCacheControl);
    const std::string* condition = request.Header("If-None-Match");
    if (condition != nullptr && Matches(*condition, tag)) {
        response.status = 304;
        // A 304 has no body, so it has no type either.
        response.content_type.clear();
        return response;
    }
    response.content_type = "text/plain; charset=utf-8";
    response.body = list.text;
    return response;
}
