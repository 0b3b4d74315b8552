// Failed authentication, limited per client address: past the most
// failures in a window, the address is refused until the window ends, so
// that guessing a secret or a token takes forever.
#ifndef VORNCRYPT_SERVER_FAILURE_LIMITER_H
#define VORNCRYPT_SERVER_FAILURE_LIMITER_H

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class FailureLimiter {
public:
    FailureLimiter(int most_failures, int64_t window_seconds)
        : most_(most_failures), window_(window_seconds) {}

    // When the address is refused now: the seconds until it is not.
    bool Refused(const std::string& client, int64_t now, int64_t& retry_after);
    void Failed(const std::string& client, int64_t now);

private:
    struct Window {
        int64_t start = 0;
        int failures = 0;
    };
    std::mutex mutex_;
    std::map<std::string, Window> windows_;
    int most_;
    int64_t window_;
};

#endif
