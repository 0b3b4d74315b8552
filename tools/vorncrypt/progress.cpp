/*
 * Keeps a single status line on standard error up to date while a batch runs. Advance counts each
 * call and lets Show redraw only once next_ has passed; on_line_ records that the cursor still
 * stands on that line, so Interrupt and the destructor know whether to end it.
 */
#include "progress.h"

#include <cstdio>
#include <string>

#include "host_process.h"

namespace {

// A batch shorter than the first delay never shows progress at all.
constexpr std::chrono::seconds kFirstShown{1};
constexpr std::chrono::milliseconds kShownEvery{250};

std::string Duration(double seconds) {
    // Rounded before the split, so 59.6 becomes "1 min 0 s" and never "60 s".
    const long whole = static_cast<long>(seconds + 0.5);
    if (whole < 60) return std::to_string(whole) + " s";
    return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

}  // namespace

Progress::Progress(int64_t total_bytes)
    : shown_at_all_(StandardErrorIsTerminal()),
      total_bytes_(total_bytes),
      start_(Clock::now()),
      next_(start_ + kFirstShown) {}

Progress::~Progress() {
    if (!on_line_) return;
    // Redrawn once more, because the counts may have grown since the last timed update.
    Show(Clock::now());
    Interrupt();
}

void Progress::Advance(size_t bytes) {
    ++count_;
    bytes_ += static_cast<int64_t>(bytes);
    if (!shown_at_all_) return;
    const Clock::time_point now = Clock::now();
    if (now < next_) return;
    Show(now);
    next_ = now + kShownEvery;
}

void Progress::Interrupt() {
    if (!on_line_) return;
    std::fputc('\n', stderr);
    on_line_ = false;
}

// The line is rewritten in place; trailing spaces cover a longer one
// before it.
void Progress::Show(Clock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string line = std::to_string(count_) + " names";
    if (seconds > 0)
        line += ", " + std::to_string(static_cast<long>(count_ / seconds)) + " a second";
    if (total_bytes_ > 0 && bytes_ > 0) {
        const int64_t left = total_bytes_ > bytes_ ? total_bytes_ - bytes_ : 0;
        // Assumes the rate so far holds: 1000 of 4000 bytes in 3 s leaves 3000, hence 9 s.
        line += ", " + Duration(seconds * static_cast<double>(left) / static_cast<double>(bytes_)) +
                " left";
    }
    std::fprintf(stderr, "\r%-60s", line.c_str());
    std::fflush(stderr);
    on_line_ = true;
}
