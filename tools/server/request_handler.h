// Every request of the key server, from its method and path to its
// answer: the routes, the limit on failed authentication, the counters.
// It takes plain records and needs no socket.
#ifndef VORNCRYPT_SERVER_REQUEST_HANDLER_H
#define VORNCRYPT_SERVER_REQUEST_HANDLER_H

#include <string>

#include "http_exchange.h"
#include "server_context.h"

// The route's pattern, as the metrics name it ("other" for none).
std::string RouteOf(const HttpRequest& request);

HttpResponse HandleRequest(ServerContext& context, const HttpRequest& request);

#endif
