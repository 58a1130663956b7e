// Where every rendered block goes once the gain is applied: the sound file,
// the levels and loudness of the summary, and the picture's data.
#pragma once

#include <memory>
#include <vector>

#include "audio_writer.h"
#include "loudness.h"
#include "plot_data.h"
#include "signal_stats.h"

class Delivery {
public:
    // writer may be null (no sound file); with_picture gathers the
    // picture's data for total_frames.
    Delivery(AudioWriter* writer, int channels, int sample_rate, std::int64_t total_frames, bool with_picture);

    void set_gain(double linear) { gain_ = linear; }
    void deliver(const std::vector<const float*>& channels, int frames);

    const SignalStats& stats() const { return stats_; }
    const LoudnessMeter& loudness() const { return loudness_; }
    WaveformColumns* waveform() { return waveform_.get(); }
    SpectrumAverage* spectrum() { return spectrum_.get(); }

private:
    AudioWriter* writer_;
    double gain_ = 1.0;
    SignalStats stats_;
    LoudnessMeter loudness_;
    std::unique_ptr<WaveformColumns> waveform_;
    std::unique_ptr<SpectrumAverage> spectrum_;
    std::vector<std::vector<float>> scaled_;
    std::vector<const float*> scaled_channels_;
};
