/*
 * Counts failures per client in windows that open at a failure; one mutex guards the map, and
 * Refused only reads the counts that Failed writes.
 */
#include "failure_limiter.h"

namespace {

// Addresses remembered at most; past this, those whose window ended go.
constexpr size_t kMostAddresses = 65536;

}  // namespace

bool FailureLimiter::Refused(const std::string& client, int64_t now, int64_t& retry_after) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = windows_.find(client);
    if (found == windows_.end() || now >= found->second.start + window_ ||
        found->second.failures < most_) {
        return false;
    }
    retry_after = found->second.start + window_ - now;
    return true;
}

void FailureLimiter::Failed(const std::string& client, int64_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (windows_.size() >= kMostAddresses) {
        for (auto it = windows_.begin(); it != windows_.end();) {
            it = now >= it->second.start + window_ ? windows_.erase(it) : std::next(it);
        }
    }
    Window& window = windows_[client];
    // A new entry has start 0, so a now of at least window_ opens it here, just as it reopens an
    // ended window.
    if (now >= window.start + window_) window = Window{now, 0};
    ++window.failures;
}
