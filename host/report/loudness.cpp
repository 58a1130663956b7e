/*
 * Feeds blocks of separate channels to a single libebur128 state as interleaved floats. The state
 * gathers over the object's life, so both results cover all the audio added so far.
 */
#include "loudness.h"

#include <algorithm>
#include <cmath>

#include "host_error.h"

LoudnessMeter::LoudnessMeter(int channels, int sample_rate) : channels_(channels)
{
    state_ = ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(sample_rate),
                          EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    // When this throws, the destructor does not run; there is no state to release then.
    if (!state_) throw HostError("cannot measure loudness at " + std::to_string(sample_rate) + " Hz");
    // One channel is heard from both speakers; more than five count as
    // libebur128's default layout has them.
    if (channels == 1) ebur128_set_channel(state_, 0, EBUR128_DUAL_MONO);
}

LoudnessMeter::~LoudnessMeter()
{
    if (state_) ebur128_destroy(&state_);
}

void LoudnessMeter::add(const std::vector<const float*>& channels, int frames)
{
    const auto width = static_cast<size_t>(channels_);
    interleaved_.resize(static_cast<size_t>(frames) * width);
    for (size_t frame = 0; frame < static_cast<size_t>(frames); ++frame)
        for (size_t c = 0; c < width; ++c) {
            const float x = channels[c][frame];
            // A NaN or infinity would linger in the meter's filters and spoil later results, so it
            // counts as silence. In stereo, frame 3 of channel 1 lands at index 3 * 2 + 1 = 7.
            interleaved_[frame * width + c] = std::isfinite(x) ? x : 0.0f;
        }
    ebur128_add_frames_float(state_, interleaved_.data(), static_cast<size_t>(frames));
}

std::optional<double> LoudnessMeter::integrated_lufs() const
{
    double loudness = 0.0;
    // Silence gives minus infinity, which is reported as no loudness.
    if (ebur128_loudness_global(state_, &loudness) != EBUR128_SUCCESS || !std::isfinite(loudness)) return std::nullopt;
    return loudness;
}

double LoudnessMeter::true_peak() const
{
    double highest = 0.0;
    for (unsigned c = 0; c < static_cast<unsigned>(channels_); ++c) {
        double peak = 0.0;
        if (ebur128_true_peak(state_, c, &peak) == EBUR128_SUCCESS) highest = std::max(highest, peak);
    }
    return highest;
}
