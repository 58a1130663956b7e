// Debian's lv2file, an LV2 host that knows nothing of this project, runs a
// WAV file through the example effect's bundle.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio_channels.h"

namespace {

namespace fs = std::filesystem;

constexpr int rate = 48000;
constexpr sf_count_t frames = rate / 2;

bool write_wav(const fs::path& path, const AudioChannels& sound)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    std::vector<float> interleaved;
    for (sf_count_t s = 0; s < frames; ++s)
        for (const auto& channel : sound.samples) interleaved.push_back(channel[static_cast<size_t>(s)]);
    const bool written = sf_writef_float(file, interleaved.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

// The file's samples, interleaved; empty when it cannot be read.
std::vector<float> read_wav(const fs::path& path, SF_INFO& info)
{
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return {};
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

TEST(Lv2File, RunsAWavFileThroughTheEffect)
{
    const std::string lv2file = LV2FILE_PATH;
    if (lv2file.empty()) GTEST_SKIP() << "lv2file is not installed";
    const fs::path work = fs::path(LV2_TEST_WORK_DIR) / "lv2file";
    fs::remove_all(work);
    fs::create_directories(work);
    const AudioChannels noise = white_noise(2, static_cast<size_t>(frames), 21);
    ASSERT_TRUE(write_wav(work / "dry.wav", noise));

    const std::string command = "LV2_PATH='" + std::string(LV2_BUILD_DIR) + "' '" + lv2file + "' -i '" +
                                (work / "dry.wav").string() + "' -o '" + (work / "wet.wav").string() +
                                "' urn:example:stereo-drive > '" + (work / "log.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    SF_INFO info{};
    const std::vector<float> wet = read_wav(work / "wet.wav", info);
    fs::remove_all(work);

    ASSERT_EQ(info.channels, 2);
    ASSERT_EQ(info.frames, frames);
    double energy = 0.0, difference = 0.0;
    for (size_t i = 0; i < wet.size(); ++i) {
        ASSERT_TRUE(std::isfinite(wet[i])) << i;
        energy += static_cast<double>(wet[i]) * wet[i];
        const double dry = noise.samples[i % 2][i / 2];
        difference += (wet[i] - dry) * (wet[i] - dry);
    }
    EXPECT_GT(energy / static_cast<double>(wet.size()), 1e-3);  // not silent
    EXPECT_GT(difference / static_cast<double>(wet.size()), 1e-4);  // driven
}

}  // namespace
