// The progress of a long batch, on a terminal only: the names done, their
// rate and, when the input's size is known, the time left.
#ifndef VORNCRYPT_TOOL_PROGRESS_H
#define VORNCRYPT_TOOL_PROGRESS_H

#include <chrono>
#include <cstddef>
#include <cstdint>

class Progress {
public:
    // total_bytes is -1 when the input's size is not known.
    explicit Progress(int64_t total_bytes);
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    // Ends the progress line, if one was shown.
    ~Progress();

    // After each line of input; bytes is its length with its line end.
    void Advance(size_t bytes);
    // Before another message on standard error, which then starts a line
    // of its own.
    void Interrupt();

private:
    using Clock = std::chrono::steady_clock;
    void Show(Clock::time_point now);

    const bool shown_at_all_;
    const int64_t total_bytes_;
    const Clock::time_point start_;
    Clock::time_point next_;
    bool on_line_ = false;
    size_t count_ = 0;
    int64_t bytes_ = 0;
};

#endif
