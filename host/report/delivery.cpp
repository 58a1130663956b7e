/*
 * Passes each rendered block to the optional sound file, the level statistics, the loudness meter
 * and, when a picture is wanted, the waveform and spectrum collectors. All of them receive the
 * same samples, after the gain.
 */
#include "delivery.h"

namespace {

constexpr int spectrum_frame = 8192;
// One column for each pixel of the plot's width in plot.cpp: 1200 - 80 - 30 = 1090.
constexpr int picture_columns = 1090;

}  // namespace

Delivery::Delivery(AudioWriter* writer, int channels, int sample_rate, std::int64_t total_frames, bool with_picture)
    : writer_(writer), stats_(channels), loudness_(channels, sample_rate), scaled_(static_cast<size_t>(channels))
{
    if (with_picture) {
        waveform_ = std::make_unique<WaveformColumns>(channels, picture_columns, total_frames);
        spectrum_ = std::make_unique<SpectrumAverage>(channels, spectrum_frame);
    }
}

void Delivery::deliver(const std::vector<const float*>& channels, int frames)
{
    const std::vector<const float*>* block = &channels;
    // At a gain of exactly 1 the caller's buffers go through uncopied. Otherwise the pointers are
    // rebuilt for each block, since resize may move the samples.
    if (gain_ != 1.0) {
        scaled_channels_.clear();
        for (size_t c = 0; c < scaled_.size(); ++c) {
            scaled_[c].resize(static_cast<size_t>(frames));
            for (int i = 0; i < frames; ++i)
                scaled_[c][static_cast<size_t>(i)] = static_cast<float>(channels[c][i] * gain_);
            scaled_channels_.push_back(scaled_[c].data());
        }
        block = &scaled_channels_;
    }
    if (writer_) writer_->write(*block, frames);
    stats_.add(*block, frames);
    loudness_.add(*block, frames);
    // Both collectors are created together, so one test covers the two.
    if (waveform_) {
        waveform_->add(*block, frames);
        spectrum_->add(*block, frames);
    }
}
