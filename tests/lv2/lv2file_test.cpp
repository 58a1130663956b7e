// Debian's lv2file, an LV2 host that knows nothing of this project, runs a
// WAV file through the example effect's bundle.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio_channels.h"
#include "sound_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int rate = 48000;
constexpr long long frames = rate / 2;

TEST(Lv2File, RunsAWavFileThroughTheEffect)
{
    const std::string lv2file = LV2FILE_PATH;
    if (lv2file.empty()) GTEST_SKIP() << "lv2file is not installed";
    const fs::path work = fs::path(LV2_TEST_WORK_DIR) / "lv2file";
    // Clears whatever an interrupted run left behind, so the wet.wav read below can only come from
    // this run.
    fs::remove_all(work);
    fs::create_directories(work);
    const AudioChannels noise = white_noise(2, static_cast<size_t>(frames), 21);
    write_sound(work / "dry.wav", rate, noise.samples);

    // LV2_PATH limits the host's plug-in search to the build folder, and the single quotes keep a
    // path with spaces as one shell word.
    const std::string command = "LV2_PATH='" + std::string(LV2_BUILD_DIR) + "' '" + lv2file + "' -i '" +
                                (work / "dry.wav").string() + "' -o '" + (work / "wet.wav").string() +
                                "' urn:example:stereo-drive > '" + (work / "log.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const Sound wet = read_sound(work / "wet.wav");
    // Removed before the assertions below, since a failing ASSERT leaves the test at once; the
    // samples are already in memory.
    fs::remove_all(work);

    ASSERT_EQ(wet.channels, 2);
    // The loops index the dry noise by the wet file's sizes, so both must hold 24000 frames per
    // channel.
    ASSERT_EQ(wet.frames(), frames);
    double energy = 0.0, difference = 0.0;
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < wet.samples[c].size(); ++i) {
            const float x = wet.samples[c][i];
            ASSERT_TRUE(std::isfinite(x)) << c << " " << i;
            energy += static_cast<double>(x) * x;
            const double dry = noise.samples[c][i];
            difference += (x - dry) * (x - dry);
        }
    // Both sums span two channels, 48000 values, so the limits are mean squares: 1e-3 is an RMS of
    // about 0.032, 1e-4 one of 0.01.
    const auto samples = static_cast<double>(2 * wet.frames());
    EXPECT_GT(energy / samples, 1e-3);  // not silent
    EXPECT_GT(difference / samples, 1e-4);  // driven
}

}  // namespace
