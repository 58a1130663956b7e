#pragma once

// Sound files as tests write and read them, with libsndfile.

#include <string>
#include <vector>

struct Sound {
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<std::vector<float>> samples;  // per channel
    long long frames() const { return samples.empty() ? 0 : static_cast<long long>(samples[0].size()); }
};

// The file's samples; throws when it cannot be read.
Sound read_sound(const std::string& path);
// Writes samples (per channel, of one length) as a WAV of float samples;
// throws when it cannot.
void write_sound(const std::string& path, int rate, const std::vector<std::vector<float>>& samples);
