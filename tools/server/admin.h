// The admin routes, each for a token of its scope: keys looked up (to
// resend a lost one), issued by hand, revoked and restored.
#ifndef VORNCRYPT_SERVER_ADMIN_H
#define VORNCRYPT_SERVER_ADMIN_H

#include <string>

#include "http_exchange.h"
#include "server_context.h"

// Empty response when the request's bearer token has scope; else 401 (no
// token, or an unknown one) or 403.
HttpResponse Authorize(ServerContext& context, const HttpRequest& request, unsigned scope);

HttpResponse FindKeysRoute(ServerContext& context, const HttpRequest& request);
HttpResponse IssueKeyRoute(ServerContext& context, const HttpRequest& request);
// serial_text is the path's SERIAL; revoke false takes a revocation back.
HttpResponse RevokeRoute(ServerContext& context, const HttpRequest& request,
                         const std::string& serial_text, bool revoke);

#endif
