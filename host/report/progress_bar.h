// A progress bar on the terminal for renders that take a while. It appears
// only when standard error is a terminal and the render has run for a
// second, and it is wiped when the render ends.
#pragma once

#include <chrono>
#include <cstdint>

class ProgressBar {
public:
    ProgressBar(std::int64_t total_frames, int sample_rate, bool allowed);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(std::int64_t frames_done);
    void finish();

private:
    using Clock = std::chrono::steady_clock;

    std::int64_t total_;
    int sample_rate_;
    bool enabled_;
    bool shown_ = false;
    Clock::time_point start_;
    Clock::time_point last_draw_;
};
