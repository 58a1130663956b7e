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
    double rms(int channel) const;
    std::int64_t non_finite() const { return non_finite_; }
    int channels() const { return static_cast<int>(peak_.size()); }

    // "peak L -6.02 dBFS, R ...; RMS L ..., R ...; non-finite samples 0"
    std::string describe() const;

private:
    std::vector<double> peak_;
    std::vector<double> sum_squares_;
    std::int64_t frames_ = 0;
    std::int64_t non_finite_ = 0;
};
