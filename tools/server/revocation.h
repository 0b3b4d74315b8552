// The signed revocation list: made anew in the transaction of every
// revocation, stored whole, and served to any client as it was stored, so
// that every instance serves the same bytes.
#ifndef VORNCRYPT_SERVER_REVOCATION_H
#define VORNCRYPT_SERVER_REVOCATION_H

#include <cstdint>
#include <string>
#include <vector>

#include "http_exchange.h"
#include "server_context.h"

// The list of these serials, as the next revision, signed. Empty when
// signed, else the reason.
std::string SignedList(const VendorKey& key, uint32_t revision, uint32_t minute,
                       const std::vector<uint32_t>& serials, std::string& text);

// Stores the next revision of the list of the serials revoked now.
std::string RenewList(Transaction& transaction, const VendorKey& key, int64_t now);

// At start: a list signed with this server's key, made when there is none
// or the stored one is another key's. Empty when there is one.
std::string EnsureList(ServerContext& context);

// GET /v1/revoked, with its ETag, If-None-Match and Cache-Control.
HttpResponse RevokedRoute(ServerContext& context, const HttpRequest& request);

#endif
