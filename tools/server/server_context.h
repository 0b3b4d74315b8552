// What every route of the key server shares: the vendor's key, the
// secrets and tokens, the storage, the counters and the limits.
#ifndef VORNCRYPT_SERVER_SERVER_CONTEXT_H
#define VORNCRYPT_SERVER_SERVER_CONTEXT_H

#include <cstdint>
#include <string>
#include <vector>

#include "failure_limiter.h"
#include "http_exchange.h"
#include "metrics.h"
#include "secret_files.h"
#include "storage.h"
#include "vendor_key.h"

// How long a token's lease lasts, and how many seats a license may free
// by deactivation in a period.
struct ActivationSettings {
    int64_t lease_minutes = 30 * 1440;
    int churn_limit = 3;
    int64_t churn_seconds = 30 * 86400;  // the lease's, unless given
};

struct ServerContext {
    const VendorKey& key;
    std::vector<std::string> order_secrets;
    std::vector<AdminToken> admin_tokens;
    Storage& storage;
    Metrics& metrics;
    FailureLimiter& limiter;
    ActivationSettings activations;
};

// Seconds since 1970 by the system's clock.
int64_t Now();

// 2026-12-25T09:00:00Z.
std::string FormatTime(int64_t seconds);

// The answer when a transaction could not be committed: 503, with the
// time to come back.
HttpResponse StorageFailure(ServerContext& context, StorageOutcome outcome);

#endif
