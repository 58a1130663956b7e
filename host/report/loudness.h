// Loudness after EBU R 128 (libebur128): the integrated loudness in LUFS
// and the true peak, over the whole render.
#pragma once

#include <ebur128.h>

#include <optional>
#include <vector>

class LoudnessMeter {
public:
    // Throws HostError when libebur128 cannot measure this layout.
    LoudnessMeter(int channels, int sample_rate);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    void add(const std::vector<const float*>& channels, int frames);
    // Nothing for a render too short or too quiet to have a loudness.
    std::optional<double> integrated_lufs() const;
    // The highest true peak of any channel, linear (1 is full scale).
    double true_peak() const;

private:
    ebur128_state* state_ = nullptr;
    int channels_;
    std::vector<float> interleaved_;
};
