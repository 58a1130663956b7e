// What the picture needs of the render, gathered block by block so that a
// long render is never held in memory: per-column extremes and RMS of each
// channel, and each channel's averaged power spectrum.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

struct WaveColumn {
    float low = 0.0f;
    float high = 0.0f;
    double sum_squares = 0.0;
    std::int64_t count = 0;
};

class WaveformColumns {
public:
    WaveformColumns(int channels, int columns, std::int64_t total_frames);
    void add(const std::vector<const float*>& channels, int frames);

    int channels() const { return static_cast<int>(columns_.size()); }
    int columns() const { return columns_count_; }
    const WaveColumn& column(int channel, int column) const
    {
        return columns_[static_cast<size_t>(channel)][static_cast<size_t>(column)];
    }

private:
    int columns_count_;
    std::int64_t total_;
    std::int64_t position_ = 0;
    std::vector<std::vector<WaveColumn>> columns_;
};

// Radix-2 fast Fourier transform of one size, a power of two.
class FourierTransform {
public:
    explicit FourierTransform(size_t size);
    // Forward transform in place; data holds exactly `size` values.
    void forward(std::vector<std::complex<double>>& data) const;

private:
    // Twiddles of the largest stage; a stage of length L uses every (size/L)-th.
    std::vector<double> cosines_, sines_;
};

// Welch's average: Hann-windowed frames overlapping by half.
class SpectrumAverage {
public:
    SpectrumAverage(int channels, int frame_size);
    void add(const std::vector<const float*>& channels, int frames);

    // Level of each bin in dB relative to a full-scale sine, bins 0 .. size/2.
    std::vector<double> levels_db(int channel);
    int frame_size() const { return size_; }
    // Frames in the average so far (one, zero-padded, for a short render).
    std::int64_t frames_averaged() const { return frames_transformed_ > 0 ? frames_transformed_ : 1; }

private:
    void transform_frame();

    int size_;
    FourierTransform transform_;
    std::vector<double> window_;
    double window_sum_ = 0.0;
    std::vector<std::vector<float>> pending_;  // per channel, up to size_ samples
    std::vector<std::vector<double>> power_;   // per channel, size_/2 + 1 bins
    std::int64_t frames_transformed_ = 0;
};
