/*
 * Accumulates each channel's peak and squared sum over the blocks given to add, from which the RMS
 * is worked out on request.
 */
#include "signal_stats.h"

#include <cmath>


SignalStats::SignalStats(int channels)
    : peak_(static_cast<size_t>(channels), 0.0), sum_squares_(static_cast<size_t>(channels), 0.0)
{
}

void SignalStats::add(const std::vector<const float*>& channels, int frames)
{
    for (size_t c = 0; c < peak_.size(); ++c) {
        const float* samples = channels[c];
        for (int i = 0; i < frames; ++i) {
            const double x = samples[i];
            // A NaN or infinity would spoil the sums for good, so it is counted and left out.
            // frames_ still includes it, so it weighs as 0 in the RMS: 1.0 and a NaN give sqrt(1 /
            // 2) = 0.707.
            if (!std::isfinite(x)) {
                ++non_finite_;
                continue;
            }
            peak_[c] = std::fmax(peak_[c], std::fabs(x));
            sum_squares_[c] += x * x;
        }
    }
    frames_ += frames;
}

double SignalStats::rms(int channel) const
{
    return frames_ > 0 ? std::sqrt(sum_squares_[static_cast<size_t>(channel)] / static_cast<double>(frames_)) : 0.0;
}

double SignalStats::highest_peak() const
{
    double highest = 0.0;
    for (double peak : peak_) highest = std::fmax(highest, peak);
    return highest;
}

std::string SignalStats::channel_name(int channel, int count)
{
    if (count == 2) return channel == 0 ? "L" : "R";
    return std::to_string(channel + 1);
}
