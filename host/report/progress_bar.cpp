/*
 * Redraws one line on standard error with the share done, the audio time and an estimate of the
 * time left. update can be called for each block: it returns early when the bar is disabled, too
 * young or drawn a moment ago. finish wipes the line, and the destructor calls it too, so leaving
 * early also clears the terminal.
 */
#include "progress_bar.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr double delay_seconds = 1.0;
constexpr double redraw_seconds = 0.1;
constexpr int bar_width = 30;

}  // namespace

ProgressBar::ProgressBar(std::int64_t total_frames, int sample_rate, bool allowed)
    : total_(total_frames > 0 ? total_frames : 1),
      sample_rate_(sample_rate),
      enabled_(allowed && ::isatty(STDERR_FILENO) == 1),
      start_(Clock::now()),
      last_draw_(start_)
{
}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(std::int64_t frames_done)
{
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    if (elapsed < delay_seconds) return;
    if (shown_ && std::chrono::duration<double>(now - last_draw_).count() < redraw_seconds) return;
    last_draw_ = now;
    shown_ = true;

    const double fraction = static_cast<double>(frames_done) / static_cast<double>(total_);
    const int filled = static_cast<int>(fraction * bar_width);
    const std::string bar = std::string(static_cast<size_t>(filled), '#') +
                            std::string(static_cast<size_t>(bar_width - filled), '.');
    // Assumes the speed so far holds: 3 s for 25% leaves 3 * 0.75 / 0.25 = 9 s. At fraction 0
    // there is no speed to go by.
    const double remaining = fraction > 0.0 ? elapsed * (1.0 - fraction) / fraction : 0.0;
    std::fprintf(stderr, "\r[%s] %3d%%  %.1f s of %.1f s  %.0f s left ", bar.c_str(),
                 static_cast<int>(fraction * 100.0), static_cast<double>(frames_done) / sample_rate_,
                 static_cast<double>(total_) / sample_rate_, remaining);
    std::fflush(stderr);
}

void ProgressBar::finish()
{
    // Makes a second call harmless, such as the destructor's after an explicit finish.
    if (!shown_) return;
    // Wipes the line so that the summary starts on a clean one.
    std::fprintf(stderr, "\r%*s\r", bar_width + 48, "");
    std::fflush(stderr);
    shown_ = false;
}
