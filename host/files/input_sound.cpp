/*
 * Opens a sound file and hands it out block by block, split from libsndfile's interleaved order
 * into one buffer per channel. The constructor either leaves an open sound with a positive channel
 * count and rate or throws. check_fits compares these with the plug-in and the render, and read
 * then moves forward through the file and goes on with silence after its end.
 */
#include "input_sound.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host_error.h"
#include "text.h"

namespace {

std::string count_text(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

InputSound::InputSound(const std::string& path) : path_(path)
{
    const auto fail = [&](const std::string& reason) {
        return HostError("cannot read input " + quoted(path) + ": " + reason);
    };
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) throw fail(std::strerror(errno));
    if (S_ISDIR(status.st_mode)) throw fail("it is a folder");
    sound_ = sf_open(path.c_str(), SFM_READ, &info_);
    if (!sound_) {
        // With no sound open, a null handle asks libsndfile for the error of the failed open. Its
        // final full stop is dropped because the text goes inside brackets.
        std::string reason = sf_strerror(nullptr);
        if (!reason.empty() && reason.back() == '.') reason.pop_back();
        throw fail("not a sound file libsndfile reads (" + reason + ")");
    }
    if (info_.channels <= 0 || info_.samplerate <= 0) {
        // The destructor does not run when the constructor throws, so the sound is closed by hand.
        sf_close(sound_);
        throw fail("it tells no channels or no sample rate");
    }
}

InputSound::~InputSound() { sf_close(sound_); }

void InputSound::check_fits(int plugin_inputs, int render_rate) const
{
    if (info_.channels != plugin_inputs)
        throw usage_error("the input " + quoted(path_) + " has " + count_text(info_.channels, "channel", "channels") +
                          ", the plug-in takes " + std::to_string(plugin_inputs) +
                          (plugin_inputs == 0 ? " (it has no audio inputs)" : ""));
    if (info_.samplerate != render_rate)
        throw usage_error("the input " + quoted(path_) + " is at " + std::to_string(info_.samplerate) +
                          " Hz, the render at " + std::to_string(render_rate) + " Hz (give --rate " +
                          std::to_string(info_.samplerate) + ")");
}

void InputSound::read(float* const* channels, int frames)
{
    const auto count = static_cast<size_t>(info_.channels);
    interleaved_.resize(static_cast<size_t>(frames) * count);
    sf_count_t got = 0;
    if (!ended_) {
        got = sf_readf_float(sound_, interleaved_.data(), frames);
        // A short count alone is the normal end of the file; only together with an error is it a
        // failure.
        if (got < 0 || (got < frames && sf_error(sound_) != SF_ERR_NO_ERROR))
            throw HostError("cannot read input " + quoted(path_) + ": " + sf_strerror(sound_));
        ended_ = got < frames;
    }
    for (size_t c = 0; c < count; ++c) {
        for (sf_count_t i = 0; i < got; ++i) channels[c][i] = interleaved_[static_cast<size_t>(i) * count + c];
        // With 512 frames asked and 200 left, 200 are copied and 312 zeroed; later calls have got
        // at 0 and zero the whole block.
        std::fill(channels[c] + got, channels[c] + frames, 0.0f);
    }
}
