// The example effect in both formats: white noise through the VST module
// and the LV2 bundle gives the same samples, whether the host shares input
// and output buffers or not; the effect changes the sound as it should and
// its meter reads back in both.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "audio_channels.h"
#include "lv2_test_host.h"
#include "test_host.h"

namespace {

const std::string bundle = std::string(LV2_BUILD_DIR) + "/StereoDrive.lv2";
const char* const uri = "urn:example:stereo-drive";
const char* const module = STEREODRIVE_MODULE;
enum Control : uint32_t { drive, tone, mix, output, level };
constexpr float level_min = -60.0f, level_max = 6.0f;

// A VST instance and an LV2 instance fed alike.
struct BothFormats {
    BothFormats(double rate, uint32_t block_frames)
        : block(block_frames), lv2(bundle, uri, rate, static_cast<int>(block_frames)), vst(module)
    {
        if (vst.effect) vst.resume(static_cast<float>(rate), static_cast<VstInt32>(block));
    }
    bool loaded() const { return lv2.loaded() && vst.effect; }

    // A control in its own units, as each format takes it.
    void set(Control control, float value)
    {
        lv2.set(control, value);
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
        vst.type_in(static_cast<VstInt32>(control), text);
    }

    // Renders one block of `in` through each; in place when shared.
    void run(AudioChannels& in, AudioChannels& lv2_out, AudioChannels& vst_out, bool shared)
    {
        lv2_out = vst_out = shared ? in : AudioChannels(2, block);
        lv2.run(block, (shared ? lv2_out : in).pointers(), lv2_out.pointers());
        auto vst_in = (shared ? vst_out : in).pointers();
        auto vst_list = vst_out.pointers();
        vst.process(vst_in.data(), vst_list.data(), static_cast<VstInt32>(block));
    }

    uint32_t block;
    Lv2TestHost lv2;
    TestHost vst;
};

float peak_of(const AudioChannels& a)
{
    float peak = 0.0f;
    for (const auto& channel : a.samples)
        for (float x : channel) peak = std::max(peak, std::fabs(x));
    return peak;
}

class StereoDriveFormats : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    double rate() const { return std::get<0>(GetParam()); }
    uint32_t block() const { return static_cast<uint32_t>(std::get<1>(GetParam())); }
    // About half a second.
    unsigned blocks() const { return static_cast<unsigned>(rate() / 2 / block()) + 1; }
};

TEST_P(StereoDriveFormats, GiveTheSameSamplesForWhiteNoise)
{
    BothFormats formats(rate(), block());
    ASSERT_TRUE(formats.loaded());
    AudioChannels lv2_out(2, 0), vst_out(2, 0);
    for (unsigned b = 0; b < blocks(); ++b) {
        if (b == blocks() / 3) {
            formats.set(drive, 18.5f);
            formats.set(tone, 2500.0f);
            formats.set(mix, 70.0f);
            formats.set(output, -3.0f);
        }
        AudioChannels in = white_noise(2, block(), b);
        formats.run(in, lv2_out, vst_out, false);
        ASSERT_EQ(lv2_out, vst_out) << "block " << b;
        ASSERT_TRUE(lv2_out.all_finite()) << "block " << b;
        ASSERT_NE(lv2_out, in) << "block " << b;
    }
}

// Input and output ports on one buffer, and one pointer for a VST input and
// output, against separate buffers.
TEST_P(StereoDriveFormats, SharingInputAndOutputBuffersChangesNothing)
{
    BothFormats separate(rate(), block()), shared(rate(), block());
    ASSERT_TRUE(separate.loaded() && shared.loaded());
    AudioChannels lv2_separate(2, 0), vst_separate(2, 0), lv2_shared(2, 0), vst_shared(2, 0);
    for (unsigned b = 0; b < blocks(); ++b) {
        AudioChannels in = white_noise(2, block(), b);
        separate.run(in, lv2_separate, vst_separate, false);
        shared.run(in, lv2_shared, vst_shared, true);
        ASSERT_EQ(lv2_shared, lv2_separate) << "block " << b;
        ASSERT_EQ(vst_shared, vst_separate) << "block " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(RatesAndBlocks, StereoDriveFormats,
                         ::testing::Combine(::testing::Values(44100, 48000, 96000), ::testing::Values(64, 256, 1024)),
                         [](const auto& test) {
                             return std::to_string(std::get<0>(test.param)) + "Hz_block" +
                                    std::to_string(std::get<1>(test.param));
                         });

// ---- the effect as it sounds ----

class StereoDrive : public ::testing::Test {
protected:
    BothFormats formats{48000, 512};
    AudioChannels lv2_out{2, 0}, vst_out{2, 0};
    void SetUp() override { ASSERT_TRUE(formats.loaded()); }
};

TEST_F(StereoDrive, DrivesTheSoundAndItsMeterReadsBack)
{
    // Drive saturates: quiet noise comes out louder than it went in, loud
    // noise no louder than the tanh allows.
    for (float amplitude : {0.05f, 2.0f}) {
        AudioChannels in = white_noise(2, 512, 3);
        for (auto& channel : in.samples)
            for (float& x : channel) x *= amplitude;
        formats.set(drive, 12.0f);
        formats.run(in, lv2_out, vst_out, false);
        ASSERT_EQ(lv2_out, vst_out);
        const float peak = peak_of(lv2_out);
        if (amplitude < 1.0f) {
            EXPECT_GT(peak, 1.5f * peak_of(in));
        }
        EXPECT_LE(peak, 1.0f);

        // The meter: the block's output peak in dB, in both formats.
        const float expected = std::clamp(20.0f * std::log10(std::max(peak, 1e-3f)), level_min, level_max);
        EXPECT_FLOAT_EQ(formats.lv2.get(level), expected);
        EXPECT_FLOAT_EQ(formats.vst.get(level), (expected - level_min) / (level_max - level_min));
    }
}

TEST_F(StereoDrive, WithNoMixItPassesTheInputUnchanged)
{
    formats.set(mix, 0.0f);
    AudioChannels in = white_noise(2, 512, 9);
    formats.run(in, lv2_out, vst_out, true);
    EXPECT_EQ(lv2_out, in);
    EXPECT_EQ(vst_out, in);
}

TEST_F(StereoDrive, AnyFiniteInputGivesAFiniteOutput)
{
    formats.set(drive, 36.0f);
    formats.set(output, 12.0f);
    for (float extreme : {std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(), 1e-30f}) {
        AudioChannels in(2, 512, extreme);
        in.samples[1].assign(512, -extreme);
        for (float mix_percent : {100.0f, 50.0f, 0.0f}) {
            formats.set(mix, mix_percent);
            formats.run(in, lv2_out, vst_out, false);
            EXPECT_TRUE(lv2_out.all_finite()) << extreme << " " << mix_percent;
            EXPECT_EQ(lv2_out, vst_out) << extreme << " " << mix_percent;
        }
    }
}

TEST_F(StereoDrive, TheHostCannotSetTheMeter)
{
    AudioChannels in = white_noise(2, 512, 1);
    formats.run(in, lv2_out, vst_out, false);
    const float shown = formats.vst.get(level);
    formats.vst.set(level, 1.0f);
    EXPECT_FALSE(formats.vst.type_in(level, "6"));
    EXPECT_EQ(formats.vst.get(level), shown);
}

}  // namespace
