// The server's counters in Prometheus' text format: requests by route and
// status, keys issued, activations and deactivations, refusals by cause
// (the churn limit's among them), the latency of requests, and the
// database's failures.
#ifndef VORNCRYPT_SERVER_METRICS_H
#define VORNCRYPT_SERVER_METRICS_H

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class Metrics {
public:
    Metrics();
    void Request(const std::string& route, int status, double seconds);
    void KeysIssued(uint64_t count);
    void Activation(bool renewed);
    void Deactivation();
    void Refusal(const std::string& cause);
    void DatabaseError();
    std::string Text() const;

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, uint64_t> requests_;
    std::map<std::string, uint64_t> refusals_;
    std::vector<uint64_t> buckets_;  // requests at most each bound, one more for +Inf
    double seconds_ = 0;
    uint64_t keys_ = 0;
    uint64_t activations_ = 0;
    uint64_t renewals_ = 0;
    uint64_t deactivations_ = 0;
    uint64_t database_errors_ = 0;
};

#endif
