/*
 * Condenses a stream of audio blocks into small tables: the extremes and squared sum of each
 * waveform column, and the summed power of each frequency bin. WaveformColumns::add sorts frames
 * into columns by their position in the whole render. SpectrumAverage::add queues samples until a
 * frame is full, then windows it, sends it through FourierTransform and adds the squared
 * magnitudes to power_. levels_db turns those sums into decibels and belongs after the last add,
 * since on a short render it transforms what is still queued and leaves it in the queue.
 */
#include "plot_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double pi = 3.14159265358979323846;

}  // namespace

// The total is raised to at least one frame because add divides by it.
WaveformColumns::WaveformColumns(int channels, int columns, std::int64_t total_frames)
    : columns_count_(columns),
      total_(std::max<std::int64_t>(total_frames, 1)),
      columns_(static_cast<size_t>(channels), std::vector<WaveColumn>(static_cast<size_t>(columns)))
{
}

void WaveformColumns::add(const std::vector<const float*>& channels, int frames)
{
    int done = 0;
    while (done < frames) {
        // Frames past total_ go into the last column. With 10 frames in 4 columns, next is (10 +
        // 3) / 4 = 3 for column 0, so it takes frames 0 to 2, and frame 3 lands in column 1 (3 * 4
        // / 10).
        const std::int64_t column = std::min<std::int64_t>(position_ * columns_count_ / total_, columns_count_ - 1);
        // First frame of the next column: the smallest f with f * columns / total > column.
        const std::int64_t next = column + 1 >= columns_count_
                                      ? std::numeric_limits<std::int64_t>::max()
                                      : ((column + 1) * total_ + columns_count_ - 1) / columns_count_;
        // next lies beyond position_, so a run has at least one frame and the loop moves on.
        const int run = static_cast<int>(std::min<std::int64_t>(frames - done, next - position_));
        for (size_t c = 0; c < columns_.size(); ++c) {
            WaveColumn& cell = columns_[c][static_cast<size_t>(column)];
            const float* samples = channels[c] + done;
            for (int i = 0; i < run; ++i) {
                float x = samples[i];
                if (!std::isfinite(x)) x = 0.0f;  // counted in the summary, kept out of the picture
                // The first sample replaces the initial zeros; otherwise a column with all its
                // samples above 0 would report a low of 0.
                if (cell.count == 0) {
                    cell.low = cell.high = x;
                } else {
                    cell.low = std::min(cell.low, x);
                    cell.high = std::max(cell.high, x);
                }
                cell.sum_squares += static_cast<double>(x) * x;
                ++cell.count;
            }
        }
        done += run;
        position_ += run;
    }
}

FourierTransform::FourierTransform(size_t size) : cosines_(size / 2), sines_(size / 2)
{
    for (size_t k = 0; k < size / 2; ++k) {
        cosines_[k] = std::cos(2.0 * pi * static_cast<double>(k) / static_cast<double>(size));
        sines_[k] = -std::sin(2.0 * pi * static_cast<double>(k) / static_cast<double>(size));
    }
}

void FourierTransform::forward(std::vector<std::complex<double>>& data) const
{
    const size_t n = data.size();
    // Puts the values in bit-reversed order, which the stages below need. j counts along with i
    // but carries from the top bit down: for n = 8, i = 1, 2, 3 give j = 4, 2, 6. Testing i < j
    // swaps a pair once and not back again.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    // Plain arithmetic on the parts: std::complex's product checks for
    // infinities on every multiplication.
    auto* values = reinterpret_cast<double*>(data.data());
    for (size_t length = 2; length <= n; length <<= 1) {
        // For n = 8 and length 4 the stride is 2, so k = 1 uses twiddle 2, with cosine 0 and sine
        // -1.
        const size_t half = length / 2, stride = n / length;
        for (size_t start = 0; start < n; start += length) {
            for (size_t k = 0; k < half; ++k) {
                double* even = values + 2 * (start + k);
                double* odd = values + 2 * (start + k + half);
                const double wr = cosines_[k * stride], wi = sines_[k * stride];
                const double re = odd[0] * wr - odd[1] * wi;
                const double im = odd[0] * wi + odd[1] * wr;
                // odd is written before even, because both results need the old even value.
                odd[0] = even[0] - re;
                odd[1] = even[1] - im;
                even[0] += re;
                even[1] += im;
            }
        }
    }
}

SpectrumAverage::SpectrumAverage(int channels, int frame_size)
    : size_(frame_size),
      transform_(static_cast<size_t>(frame_size)),
      window_(static_cast<size_t>(frame_size)),
      pending_(static_cast<size_t>(channels)),
      power_(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(frame_size / 2 + 1), 0.0))
{
    for (int i = 0; i < size_; ++i) {
        // Dividing by size_ and not size_ - 1 makes values half a frame apart add up to 1: a size
        // of 4 gives 0, 0.5, 1, 0.5.
        window_[static_cast<size_t>(i)] = 0.5 - 0.5 * std::cos(2.0 * pi * i / size_);
        window_sum_ += window_[static_cast<size_t>(i)];
    }
    for (auto& buffer : pending_) buffer.reserve(static_cast<size_t>(size_));
}

void SpectrumAverage::add(const std::vector<const float*>& channels, int frames)
{
    int done = 0;
    while (done < frames) {
        // A full queue is cut back to half at once, so there is room here. Channel 0 speaks for
        // the others, as they grow in step.
        const int room = size_ - static_cast<int>(pending_[0].size());
        const int take = std::min(room, frames - done);
        for (size_t c = 0; c < pending_.size(); ++c)
            for (int i = 0; i < take; ++i) {
                const float x = channels[c][done + i];
                pending_[c].push_back(std::isfinite(x) ? x : 0.0f);
            }
        done += take;
        if (static_cast<int>(pending_[0].size()) == size_) {
            transform_frame();
            // Half overlap: keep the second half for the next frame.
            for (auto& buffer : pending_) buffer.erase(buffer.begin(), buffer.begin() + size_ / 2);
        }
    }
}

void SpectrumAverage::transform_frame()
{
    std::vector<std::complex<double>> data(static_cast<size_t>(size_));
    for (size_t c = 0; c < pending_.size(); ++c) {
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = i < pending_[c].size() ? pending_[c][i] * window_[i] : 0.0;
        transform_.forward(data);
        // The input is real, so the bins above size_ / 2 mirror these and are not kept.
        for (size_t k = 0; k < power_[c].size(); ++k) power_[c][k] += std::norm(data[k]);
    }
    ++frames_transformed_;
}

std::vector<double> SpectrumAverage::levels_db(int channel)
{
    // A render shorter than one frame is analysed as one zero-padded frame.
    if (frames_transformed_ == 0 && !pending_[0].empty()) transform_frame();
    const auto& power = power_[static_cast<size_t>(channel)];
    const double frames = static_cast<double>(std::max<std::int64_t>(frames_transformed_, 1));
    // A full-scale sine has magnitude window_sum / 2 in its bin.
    const double reference = window_sum_ / 2.0;
    std::vector<double> levels(power.size());
    for (size_t k = 0; k < power.size(); ++k) {
        const double magnitude = std::sqrt(power[k] / frames);
        // Half of full scale gives 20 * log10(0.5) = -6.02; a bin without power gets -400 in place
        // of minus infinity.
        levels[k] = magnitude > 0.0 ? 20.0 * std::log10(magnitude / reference) : -400.0;
    }
    return levels;
}
