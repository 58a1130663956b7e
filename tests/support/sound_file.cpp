/*
 * Converts between the interleaved frames libsndfile transfers and the one vector per channel that
 * tests use. Each function opens, transfers and closes within one call, so no file handle outlives
 * it.
 */
#include "sound_file.h"

#include <sndfile.h>

#include <stdexcept>

Sound read_sound(const std::string& path)
{
    // Zeroed because libsndfile expects format 0 when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // With no handle to ask, a null argument fetches the error of the failed open.
    if (!file) throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    Sound sound;
    sound.rate = info.samplerate;
    sound.channels = info.channels;
    sound.format = info.format;
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    sound.samples.assign(static_cast<size_t>(info.channels), std::vector<float>(static_cast<size_t>(info.frames)));
    // Channel c of frame i sits at i * channels + c: in stereo, frame 3 has its second sample at
    // 7.
    for (size_t i = 0; i < static_cast<size_t>(info.frames); ++i)
        for (size_t c = 0; c < static_cast<size_t>(info.channels); ++c)
            sound.samples[c][i] = interleaved[i * static_cast<size_t>(info.channels) + c];
    return sound;
}

void write_sound(const std::string& path, int rate, const std::vector<std::vector<float>>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = static_cast<int>(samples.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    // The first channel sets the frame count; a shorter one after it would be read past its end.
    const size_t channels = samples.size(), frames = samples.empty() ? 0 : samples[0].size();
    std::vector<float> interleaved(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < channels; ++c) interleaved[i * channels + c] = samples[c][i];
    // Counts frames, not samples; compared only after closing, so the throw leaves no file open.
    const sf_count_t written = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    if (written != static_cast<sf_count_t>(frames)) throw std::runtime_error("cannot write all of " + path);
}
