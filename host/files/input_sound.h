// The sound file fed into a plug-in's audio inputs (--input): any format
// libsndfile reads, taken block by block so that a long file is never held
// in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sndfile.h>

class InputSound {
public:
    // Opens the file; throws HostError "cannot read input "x.wav": <reason>".
    explicit InputSound(const std::string& path);
    ~InputSound();
    InputSound(const InputSound&) = delete;
    InputSound& operator=(const InputSound&) = delete;

    int channels() const { return info_.channels; }
    int sample_rate() const { return info_.samplerate; }
    std::int64_t frames() const { return static_cast<std::int64_t>(info_.frames); }

    // Refuses, with a usage HostError naming both numbers, a file whose
    // channels are not the plug-in's inputs or whose rate is not the render's.
    void check_fits(int plugin_inputs, int render_rate) const;

    // The next frames of the file into one buffer per channel; silence once
    // the file has ended. Throws HostError when the file cannot be read.
    void read(float* const* channels, int frames);

private:
    std::string path_;
    SF_INFO info_{};
    SNDFILE* sound_ = nullptr;
    bool ended_ = false;
    std::vector<float> interleaved_;
};
