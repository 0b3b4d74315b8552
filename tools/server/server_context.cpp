/*
 * Gives the routes their clock, the text form of a time and the answer for a failed transaction.
 */
#include "server_context.h"

#include <chrono>
#include <cstdio>

#include "calendar.h"
#include "http_exchange.h"

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string FormatTime(int64_t seconds) {
    // Splits off whole days for FormatDay: 90061 is day 1 and 3661 seconds over, T01:01:01Z.
    const int64_t day = seconds / 86400, rest = seconds % 86400;
    char time[16];
    std::snprintf(time, sizeof time, "T%02d:%02d:%02dZ", static_cast<int>(rest / 3600),
                  static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return FormatDay(day) + time;
}

HttpResponse StorageFailure(ServerContext& context, StorageOutcome outcome) {
    // Counted here, so a route that answers through this function must not count the failure
    // again.
    context.metrics.DatabaseError();
    const bool full = outcome == StorageOutcome::kFull;
    HttpResponse response =
        full ? ErrorResponse(503, "storage_full", "the database's disk is full; nothing was kept")
             : ErrorResponse(503, "database_unavailable",
                             "the database cannot be reached; nothing was kept");
    // A full disk takes longer to mend than a lost connection.
    response.headers.emplace_back("Retry-After", full ? "30" : "5");
    return response;
}
