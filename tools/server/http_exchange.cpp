/*
 * Looks fields up by name and builds JSON answers; a refusal goes from InvalidRequest through
 * ErrorResponse to JsonResponse.
 */
#include "http_exchange.h"

#include <nlohmann/json.hpp>
#include <strings.h>

namespace {

const std::string* Find(const Fields& fields, std::string_view name, bool any_case) {
    for (const auto& field : fields) {
        // The sizes must match first: strncasecmp alone, bounded by name's length, would also
        // accept a longer field that merely begins with name.
        const bool same = any_case ? field.first.size() == name.size() &&
                                         strncasecmp(field.first.data(), name.data(), name.size()) == 0
                                   : field.first == name;
        if (same) return &field.second;
    }
    return nullptr;
}

}  // namespace

const std::string* HttpRequest::Header(std::string_view name) const {
    return Find(headers, name, true);
}

const std::string* HttpRequest::Query(std::string_view name) const {
    return Find(query, name, false);
}

HttpResponse JsonResponse(int status, const nlohmann::ordered_json& json) {
    HttpResponse response;
    response.status = status;
    // With the replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler
    // would throw on them.
    response.body = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return response;
}

HttpResponse ErrorResponse(int status, const std::string& code, const std::string& message) {
    nlohmann::ordered_json body;
    body["error"] = code;
    body["message"] = message;
    HttpResponse response = JsonResponse(status, body);
    response.cause = code;
    return response;
}

HttpResponse InvalidRequest(const std::string& message) {
    return ErrorResponse(400, "invalid_request", message);
}
