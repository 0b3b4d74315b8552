/*
 * Takes a request through the limit on failures, the routes and the counters to its response.
 * HandleRequest names the route with RouteOf, asks the limiter, and lets Route choose the handler
 * by route and method. The path is matched twice, once for the name and once for the handler, so a
 * new fixed route belongs in both RouteOf and Route; missing from the first, it would be called
 * "other" and never reached. Handlers do their own authorization.
 */
#include "request_handler.h"

#include <chrono>
#include <cstdio>

#include "activations.h"
#include "admin.h"
#include "orders.h"
#include "revocation.h"

namespace {

const char kKeysPrefix[] = "/v1/keys/";

// SERIAL of /v1/keys/SERIAL/revoke or /unrevoke, and which; false for
// another path.
bool RevocationPath(const std::string& path, std::string& serial, bool& revoke) {
    // sizeof counts the closing NUL as well, and works only while kKeysPrefix is an array and not
    // a pointer.
    const size_t prefix = sizeof kKeysPrefix - 1;
    if (path.compare(0, prefix, kKeysPrefix) != 0) return false;
    const size_t slash = path.find('/', prefix);
    // The second test refuses an empty serial, as in "/v1/keys//revoke".
    if (slash == std::string::npos || slash == prefix) return false;
    // Takes all that is left, so a longer path gives "revoke/x" and fails the comparison below.
    const std::string action = path.substr(slash + 1);
    if (action != "revoke" && action != "unrevoke") return false;
    serial = path.substr(prefix, slash - prefix);
    revoke = action == "revoke";
    return true;
}

// Tied to the database, as no order can be served without it; it asks for no token.
HttpResponse Health(ServerContext& context) {
    if (!context.storage.Reachable()) {
        HttpResponse response =
            ErrorResponse(503, "database_unavailable", "the database cannot be reached");
        response.headers.emplace_back("Retry-After", "5");
        return response;
    }
    HttpResponse response;
    response.body = "{\"status\":\"ok\"}";
    return response;
}

HttpResponse MetricsRoute(ServerContext& context, const HttpRequest& request) {
    HttpResponse refused = Authorize(context, request, kScopeMetrics);
    // Status 0 means the token has the scope, the same convention as in ReadOrder.
    if (refused.status != 0) return refused;
    HttpResponse response;
    response.content_type = "text/plain; version=0.0.4; charset=utf-8";
    response.body = context.metrics.Text();
    return response;
}

// The text goes into both the message and the Allow header, so several methods are given as a
// comma-separated list.
HttpResponse WrongMethod(const std::string& allowed) {
    HttpResponse response =
        ErrorResponse(405, "method_not_allowed", "this route takes " + allowed);
    response.headers.emplace_back("Allow", allowed);
    return response;
}

HttpResponse Route(ServerContext& context, const HttpRequest& request, const std::string& route) {
    const std::string& method = request.method;
    std::string serial;
    bool revoke = false;
    std::string machine;
    if (route == "/v1/orders") return method == "POST" ? PlaceOrder(context, request) : WrongMethod("POST");
    if (route == "/v1/activations") {
        if (method == "POST") return ActivateRoute(context, request);
        if (method == "DELETE") return DeactivateRoute(context, request);
        return WrongMethod("POST, DELETE");
    }
    if (route == "/v1/activations/offline") {
        return method == "POST" ? OfflineRoute(context, request) : WrongMethod("POST");
    }
    // Paths that hold a serial are matched on request.path, because route then holds only the
    // pattern with "{serial}" in it. An empty machine means the path ends at the list of
    // activations.
    if (ActivationsPath(request.path, serial, machine)) {
        if (machine.empty()) {
            return method == "GET" ? LicenseActivationsRoute(context, request, serial)
                                   : WrongMethod("GET");
        }
        return method == "DELETE" ? FreeSeatRoute(context, request, serial, machine)
                                  : WrongMethod("DELETE");
    }
    if (route == "/v1/keys") {
        if (method == "GET") return FindKeysRoute(context, request);
        if (method == "POST") return IssueKeyRoute(context, request);
        return WrongMethod("GET, POST");
    }
    if (RevocationPath(request.path, serial, revoke)) {
        return method == "POST" ? RevokeRoute(context, request, serial, revoke)
                                : WrongMethod("POST");
    }
    if (route == "/v1/revoked") {
        return method == "GET" ? RevokedRoute(context, request) : WrongMethod("GET");
    }
    if (route == "/healthz") return method == "GET" ? Health(context) : WrongMethod("GET");
    if (route == "/metrics") return method == "GET" ? MetricsRoute(context, request) : WrongMethod("GET");
    return ErrorResponse(404, "not_found", "no such route");
}

// Routes that check a signature or a token, whose failures are limited.
bool Authenticated(const std::string& route) { return route != "/v1/revoked" && route != "/healthz"; }

}  // namespace

// The pattern stands in for the path so that the metrics keep a fixed set of names: the
// revocations of 12 and of 77 are both "/v1/keys/{serial}/revoke", and made-up paths all fall
// under "other". The method plays no part.
std::string RouteOf(const HttpRequest& request) {
    static const char* const kRoutes[] = {"/v1/orders",  "/v1/keys", "/v1/activations",
                                          "/v1/activations/offline", "/v1/revoked",
                                          "/healthz",    "/metrics"};
    for (const char* route : kRoutes) {
        if (request.path == route) return route;
    }
    std::string serial;
    bool revoke = false;
    if (RevocationPath(request.path, serial, revoke)) {
        return revoke ? "/v1/keys/{serial}/revoke" : "/v1/keys/{serial}/unrevoke";
    }
    std::string machine;
    if (ActivationsPath(request.path, serial, machine)) {
        return machine.empty() ? "/v1/licenses/{serial}/activations"
                               : "/v1/licenses/{serial}/activations/{machine}";
    }
    return "other";
}

HttpResponse HandleRequest(ServerContext& context, const HttpRequest& request) {
    // The steady clock is used because setting the system time must not bend a measured duration.
    const auto start = std::chrono::steady_clock::now();
    const std::string route = RouteOf(request);
    HttpResponse response;
    int64_t retry_after = 0;
    // The list and the health check skip the limiter, so a client locked out for failures can
    // still fetch revocations. Unknown paths do not skip it.
    if (Authenticated(route) && context.limiter.Refused(request.client, Now(), retry_after)) {
        response = ErrorResponse(429, "too_many_failures",
                                 "too many failed attempts from this address; wait");
        response.headers.emplace_back("Retry-After", std::to_string(retry_after));
    } else {
        // An exception from a handler becomes a plain 500 here, so the request is still counted
        // below and the exception's text stays out of the answer.
        try {
            response = Route(context, request, route);
        } catch (const std::exception&) {
            response = ErrorResponse(500, "internal_error", "the server failed");
        }
    }
    if (!response.cause.empty()) context.metrics.Refusal(response.cause);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Reached by refused and failed requests too, so the 429s and 500s are in the counts.
    context.metrics.Request(route, response.status, seconds);
    return response;
}
