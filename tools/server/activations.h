// Activations: a license's seats taken by machines, each for a lease, and
// the token that says so, which the program checks offline. The public
// routes that customers' programs call (POST and DELETE /v1/activations),
// the admin's (a license's activations, one freed, a request text
// answered), and the offline answer the command line gives.
#ifndef VORNCRYPT_SERVER_ACTIVATIONS_H
#define VORNCRYPT_SERVER_ACTIVATIONS_H

#include <string>

#include "http_exchange.h"
#include "server_context.h"

HttpResponse ActivateRoute(ServerContext& context, const HttpRequest& request);
HttpResponse DeactivateRoute(ServerContext& context, const HttpRequest& request);

// /v1/licenses/SERIAL/activations, and /MACHINE after it: the serial's
// and the machine's text (empty for none); false for another path.
bool ActivationsPath(const std::string& path, std::string& serial, std::string& machine);
HttpResponse LicenseActivationsRoute(ServerContext& context, const HttpRequest& request,
                                     const std::string& serial);
HttpResponse FreeSeatRoute(ServerContext& context, const HttpRequest& request,
                           const std::string& serial, const std::string& machine);
// POST /v1/activations/offline: a request text in, its token out.
HttpResponse OfflineRoute(ServerContext& context, const HttpRequest& request);

// The token for a request text, its seat counted as any other's: empty
// when granted, else why not; the token in token.
std::string ActivateOffline(ServerContext& context, const std::string& text, std::string& token);

#endif
