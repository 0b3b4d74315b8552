// POST /v1/orders: what a store calls. A signed order in; its keys out,
// each committed before the answer. The same order again gives the keys
// it got, byte for byte, on any instance; another order under its id is
// refused.
#ifndef VORNCRYPT_SERVER_ORDERS_H
#define VORNCRYPT_SERVER_ORDERS_H

#include "http_exchange.h"
#include "server_context.h"

HttpResponse PlaceOrder(ServerContext& context, const HttpRequest& request);

#endif
