// A request as the routes take it and the answer they give: plain records,
// so that the handler runs without a socket, under the HTTP server or a
// fuzzer alike.
#ifndef VORNCRYPT_SERVER_HTTP_EXCHANGE_H
#define VORNCRYPT_SERVER_HTTP_EXCHANGE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

using Fields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;
    std::string path;  // without its query
    Fields query;      // decoded
    Fields headers;
    std::string body;
    std::string client;  // the address of the peer (or, behind a proxy, the one it names)

    // The first header of that name, in any case; null for none.
    const std::string* Header(std::string_view name) const;
    const std::string* Query(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string content_type = "application/json";
    Fields headers;
    std::string body;
    std::string cause;  // for a refusal, its error code, which the metrics count
};

// json, as the answer's body, with the status.
HttpResponse JsonResponse(int status, const nlohmann::ordered_json& json);
// {"error": code, "message": message} with the status.
HttpResponse ErrorResponse(int status, const std::string& code, const std::string& message);
// 400 invalid_request: a request whose members are not what the route takes.
HttpResponse InvalidRequest(const std::string& message);

// The most bytes of a name a request may carry.
constexpr size_t kLongestName = 4096;

#endif
