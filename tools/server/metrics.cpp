/*
 * Counts the server's events in memory and renders the totals as text for Prometheus to scrape.
 * Each recording method takes the one mutex, adds to its counters and returns. Text holds the same
 * mutex for its whole run, so a scrape shows one consistent moment. Nothing is reset or saved, so
 * the totals start from zero with each Metrics object.
 */
#include "metrics.h"

#include <cstdio>

namespace {

// Seconds; a request on this machine takes about a millisecond.
const double kBounds[] = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5};
constexpr size_t kBoundCount = sizeof kBounds / sizeof kBounds[0];

// Nine significant digits print the bounds as they are written above, 0.0025 as 0.0025 and 1 as 1,
// without the noise of binary fractions.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

}  // namespace

// The extra slot takes requests slower than the last bound, so the index Request computes is in
// range even then.
Metrics::Metrics() : buckets_(kBoundCount + 1, 0) {}

void Metrics::Request(const std::string& route, int status, double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++requests_[{route, status}];
    // The first bound not below the time wins: 0.003 seconds passes 0.001 and 0.0025 and lands in
    // slot 2, while 7 seconds passes all twelve and lands in slot 12. A time equal to a bound
    // counts under it, as le requires.
    size_t bucket = 0;
    while (bucket < kBoundCount && seconds > kBounds[bucket]) ++bucket;
    ++buckets_[bucket];
    seconds_ += seconds;
}

void Metrics::KeysIssued(uint64_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    keys_ += count;
}

void Metrics::Activation(bool renewed) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++(renewed ? renewals_ : activations_);
}

void Metrics::Deactivation() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++deactivations_;
}

void Metrics::Refusal(const std::string& cause) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A new cause starts from zero here, so its line first appears in Text after its first
    // refusal.
    ++refusals_[cause];
}

void Metrics::DatabaseError() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++database_errors_;
}

std::string Metrics::Text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text =
        "# HELP vorncrypt_requests_total Requests answered, by route and status.\n"
        "# TYPE vorncrypt_requests_total counter\n";
    uint64_t count = 0;
    for (const auto& entry : requests_) {
        text += "vorncrypt_requests_total{route=\"" + entry.first.first + "\",status=\"" +
                std::to_string(entry.first.second) + "\"} " + std::to_string(entry.second) + "\n";
        count += entry.second;
    }
    text +=
        "# HELP vorncrypt_keys_issued_total Keys signed and committed.\n"
        "# TYPE vorncrypt_keys_issued_total counter\n"
        "vorncrypt_keys_issued_total " + std::to_string(keys_) + "\n"
        "# HELP vorncrypt_activations_total Seats granted, new and renewed.\n"
        "# TYPE vorncrypt_activations_total counter\n"
        "vorncrypt_activations_total{kind=\"new\"} " + std::to_string(activations_) + "\n"
        "vorncrypt_activations_total{kind=\"renewed\"} " + std::to_string(renewals_) + "\n"
        "# HELP vorncrypt_deactivations_total Seats freed by their machines.\n"
        "# TYPE vorncrypt_deactivations_total counter\n"
        "vorncrypt_deactivations_total " + std::to_string(deactivations_) + "\n"
        "# HELP vorncrypt_refusals_total Requests refused, by cause.\n"
        "# TYPE vorncrypt_refusals_total counter\n";
    for (const auto& entry : refusals_) {
        text += "vorncrypt_refusals_total{cause=\"" + entry.first + "\"} " +
                std::to_string(entry.second) + "\n";
    }
    text +=
        "# HELP vorncrypt_request_seconds Time from a request read to its answer.\n"
        "# TYPE vorncrypt_request_seconds histogram\n";
    // The slots hold separate counts, but Prometheus wants running totals: slots of 2, 0 and 1
    // come out as 2, 2 and 3.
    uint64_t cumulative = 0;
    for (size_t i = 0; i <= kBoundCount; ++i) {
        cumulative += buckets_[i];
        text += "vorncrypt_request_seconds_bucket{le=\"" +
                (i < kBoundCount ? Number(kBounds[i]) : std::string("+Inf")) + "\"} " +
                std::to_string(cumulative) + "\n";
    }
    text += "vorncrypt_request_seconds_sum " + Number(seconds_) + "\n";
    // Equals the +Inf bucket, since Request adds to requests_ and buckets_ under one lock.
    text += "vorncrypt_request_seconds_count " + std::to_string(count) + "\n";
    text +=
        "# HELP vorncrypt_database_errors_total Transactions the database failed.\n"
        "# TYPE vorncrypt_database_errors_total counter\n"
        "vorncrypt_database_errors_total " + std::to_string(database_errors_) + "\n";
    return text;
}
