// Peak, RMS and non-finite samples of each rendered channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SignalStats {
public:
    explicit SignalStats(int channels);
    void add(const std::vector<const float*>& channels, int frames);

    double peak(int channel) const { return peak_[static_cast<size_t>(channel)]; }
    double highest_peak() const;
    double rms(int channel) const;
    std::int64_t non_finite() const { return non_finite_; }
    int channels() const { return static_cast<int>(peak_.size()); }
    // Every sample 0.
    bool silent() const { return non_finite_ == 0 && highest_peak() == 0.0; }

    // "L" and "R" of two channels, else "1", "2", ...
    static std::string channel_name(int channel, int count);

private:
    std::vector<double> peak_;
    std::vector<double> sum_squares_;
    std::int64_t frames_ = 0;
    std::int64_t non_finite_ = 0;
};
