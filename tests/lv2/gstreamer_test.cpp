// GStreamer's LV2 elements (Debian's gstreamer1.0-plugins-bad), a host that
// offers only plug-ins whose outputs form one main output: both editions are
// listed, and the mono edition plays what lilv plays of it. Skipped where
// GStreamer or its LV2 elements are missing.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lv2_test_host.h"

namespace {

namespace fs = std::filesystem;

constexpr int rate = 48000;
// Together 12 * 1024 = 12288 frames, about a quarter of a second at 48000 Hz.
constexpr int buffers = 12, frames_per_buffer = 1024;

class GStreamer : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp returns at once, and GoogleTest then leaves out the test's body.
        if (std::string(GST_INSPECT_PATH).empty() || std::string(GST_LAUNCH_PATH).empty())
            GTEST_SKIP() << "GStreamer is not installed; as root: apt-get install gstreamer1.0-tools "
                            "gstreamer1.0-plugins-bad";
        // The folder has to exist before run() is called, because the shell opens the log in it.
        fs::remove_all(work);
        fs::create_directories(work);
        if (run(std::string(GST_INSPECT_PATH) + " lv2") != 0)
            GTEST_SKIP() << "GStreamer's LV2 elements are missing; as root: apt-get install gstreamer1.0-plugins-bad";
    }
    // Runs after a skipped test as well; removing a folder that does not exist is no error.
    void TearDown() override { fs::remove_all(work); }

    // Runs command with the editions where GStreamer looks and its registry
    // in the work folder; what it printed is in `out`.
    int run(const std::string& command)
    {
        const fs::path log = work / "log.txt";
        // The assignments hold for this one command only. A registry of its own keeps the test
        // from using or changing the user's cached plug-in list.
        const std::string line = "GST_REGISTRY='" + (work / "registry.bin").string() + "' LV2_PATH='" +
                                 std::string(LV2_BUILD_DIR) + ":/usr/lib/lv2' " + command + " > '" + log.string() +
                                 "' 2>&1";
        // This is the raw status of std::system, not an exit code, so callers only compare it with
        // 0.
        const int status = std::system(line.c_str());
        std::ostringstream text;
        text << std::ifstream(log).rdbuf();
        out = text.str();
        return status;
    }

    // One folder a test: ctest runs them side by side.
    const fs::path work =
        fs::path(LV2_TEST_WORK_DIR) / "gstreamer" / testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string out;
};

TEST_F(GStreamer, ListsBothEditions)
{
    ASSERT_EQ(run(std::string(GST_INSPECT_PATH) + " lv2"), 0) << out;
    // The element's name is the plug-in's URI with ':' and '_' turned into '-'. The colon after it
    // keeps the Poly line from matching as the mono one.
    EXPECT_NE(out.find("urn-orvek-Morvandel-42qx: Morvandel_42qx\n"), std::string::npos) << out;
    EXPECT_NE(out.find("urn-orvek-Morvandel-42qx-Poly: Morvandel_42qx Poly\n"), std::string::npos) << out;
}

TEST_F(GStreamer, PlaysTheMonoEditionAsLilvDoes)
{
    const fs::path wav = work / "played.wav";
    // The fixed number of buffers ends the stream, so the command returns. Asking for F32LE keeps
    // the samples as floats, which the exact comparison below needs.
    ASSERT_EQ(run(std::string(GST_LAUNCH_PATH) + " -q urn-orvek-Morvandel-42qx gate=1 freq=440 num-buffers=" +
                  std::to_string(buffers) + " samplesperbuffer=" + std::to_string(frames_per_buffer) +
                  " ! audio/x-raw,format=F32LE,rate=" + std::to_string(rate) +
                  " ! wavenc ! filesink location='" + wav.string() + "'"),
              0)
        << out;
    SF_INFO info{};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << out;
    std::vector<float> played(static_cast<size_t>(info.frames * info.channels));
    // Counts in frames, not single samples, which is why the buffer holds frames times channels.
    sf_readf_float(file, played.data(), info.frames);
    sf_close(file);
    ASSERT_EQ(info.channels, 2);
    ASSERT_EQ(info.samplerate, rate);
    ASSERT_EQ(info.frames, buffers * frames_per_buffer);

    // Uses the same rate and block length as the pipeline, and the controls are set before the
    // first block, so both hosts start alike.
    Lv2TestHost lilv(LV2_BUNDLE_DIR, "urn:orvek:Morvandel_42qx", rate, frames_per_buffer);
    ASSERT_TRUE(lilv.loaded());
    lilv.set(static_cast<uint32_t>(lilv.port("gate")), 1.0f);
    lilv.set(static_cast<uint32_t>(lilv.port("freq")), 440.0f);
    std::vector<float> left, right;
    float peak = 0.0f;
    for (int b = 0; b < buffers; ++b) {
        lilv.run(frames_per_buffer, left, right);
        for (int s = 0; s < frames_per_buffer; ++s) {
            // The file interleaves its two channels: frame 5 of buffer 1 is at 2 * (1024 + 5) =
            // 2058 for the left and 2059 for the right.
            const size_t at = 2 * static_cast<size_t>(b * frames_per_buffer + s);
            // ASSERT stops at the first difference; EXPECT could report thousands of frames.
            ASSERT_EQ(played[at], left[static_cast<size_t>(s)]) << "buffer " << b << " frame " << s;
            ASSERT_EQ(played[at + 1], right[static_cast<size_t>(s)]) << "buffer " << b << " frame " << s;
            peak = std::max(peak, std::abs(left[static_cast<size_t>(s)]));
        }
    }
    // Two silent hosts would agree on every sample, so some sound is required.
    EXPECT_GT(peak, 0.01f);
}

}  // namespace
