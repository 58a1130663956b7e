#pragma once

// Sample buffers, one per channel, for tests that feed a plug-in's audio
// inputs and read its outputs in either format.

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

struct AudioChannels {
    AudioChannels(size_t channels, size_t frames, float value = 0.0f)
        : samples(channels, std::vector<float>(frames, value))
    {
    }

    // The channels as a host hands them: each channel's first sample.
    std::vector<float*> pointers()
    {
        std::vector<float*> list;
        for (auto& channel : samples) list.push_back(channel.data());
        return list;
    }

    bool all_finite() const
    {
        for (const auto& channel : samples)
            for (float x : channel)
                if (!std::isfinite(x)) return false;
        return true;
    }

    bool operator==(const AudioChannels& other) const { return samples == other.samples; }
    bool operator!=(const AudioChannels& other) const { return !(*this == other); }

    std::vector<std::vector<float>> samples;
};

// White noise from -0.5 to 0.5, the same for the same seed.
inline AudioChannels white_noise(size_t channels, size_t frames, unsigned seed)
{
    AudioChannels noise(channels, frames);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    for (auto& channel : noise.samples)
        for (float& x : channel) x = sample(random);
    return noise;
}
