// An effect fed a sound file with --input gives, in each format, the samples
// of the same blocks fed to it by a test host: the file's frames in order
// and in every channel, then the tail in silence.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host_run.h"
#include "lv2_test_host.h"
#include "test_host.h"

namespace {

using Channels = std::vector<std::vector<float>>;

// The plug-in run by a test host over input (one buffer per channel), in
// blocks of block frames, for total frames; silence after the input's end.
using Reference = std::function<Channels(const Channels& input, int rate, int block, long long total)>;

// Feeds input to process(inputs, outputs, frames) block by block and
// gathers the outputs.
Channels run_blocks(const Channels& input, int block, long long total,
                    const std::function<void(float**, float**, int)>& process)
{
    const size_t channels = input.size();
    Channels in(channels, std::vector<float>(static_cast<size_t>(block)));
    Channels out(2, std::vector<float>(static_cast<size_t>(block)));
    Channels result(2);
    for (long long at = 0; at < total; at += block) {
        const int frames = static_cast<int>(std::min<long long>(block, total - at));
        for (size_t c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i) {
                const auto frame = static_cast<size_t>(at + i);
                in[c][static_cast<size_t>(i)] = frame < input[c].size() ? input[c][frame] : 0.0f;
            }
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        process(inputs, outputs, frames);
        for (size_t c = 0; c < 2; ++c) result[c].insert(result[c].end(), out[c].begin(), out[c].begin() + frames);
    }
    return result;
}

Channels vst_reference(const Channels& input, int rate, int block, long long total)
{
    TestHost host(EFFECT_MODULE_PATH);
    if (!host.effect) throw std::runtime_error("cannot load " EFFECT_MODULE_PATH);
    host.dispatch(effOpen);
    host.resume(static_cast<float>(rate), block);
    host.dispatch(effStartProcess);
    return run_blocks(input, block, total, [&](float** inputs, float** outputs, int frames) {
        host.effect->processReplacing(host.effect, inputs, outputs, frames);
    });
}

Channels lv2_reference(const Channels& input, int rate, int block, long long total)
{
    Lv2TestHost host(EFFECT_LV2_BUNDLE, EFFECT_LV2_URI, rate, block);
    if (!host.loaded()) throw std::runtime_error("cannot load " EFFECT_LV2_URI);
    return run_blocks(input, block, total, [&](float** inputs, float** outputs, int frames) {
        host.run(static_cast<uint32_t>(frames), {inputs[0], inputs[1]}, {outputs[0], outputs[1]});
    });
}

struct Case {
    const char* name;
    std::vector<std::string> plugin;  // how orvek-render is given the plug-in
    Reference reference;
    int rate;
    int block;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case cases[] = {
    {"vst_at_44100_in_blocks_of_64", {"-m", EFFECT_MODULE_PATH}, vst_reference, 44100, 64},
    {"vst_at_96000_in_blocks_of_1000", {"-m", EFFECT_MODULE_PATH}, vst_reference, 96000, 1000},
    {"lv2_at_48000_in_blocks_of_256", {"--lv2", EFFECT_LV2_URI}, lv2_reference, 48000, 256},
    {"lv2_at_96000_in_blocks_of_1000", {"--lv2", EFFECT_LV2_URI}, lv2_reference, 96000, 1000},
};

class EffectInput : public testing::TestWithParam<Case> {};

TEST_P(EffectInput, GivesTheSamplesOfTheSameBlocksFedByATestHost)
{
    const Case& c = GetParam();
    TempDir dir;
    // A length that is no whole number of blocks, and a tail after it.
    const long long frames = c.rate / 4 + 17;
    const double tail_seconds = 0.05;
    const Channels noise = white_noise(2, static_cast<size_t>(frames), 42).samples;
    write_sound(dir / "in.wav", c.rate, noise);

    std::vector<std::string> arguments = c.plugin;
    for (const std::string& argument : {std::string("-q"), std::string("-f"), std::string("float"),
                                        std::string("--input"), dir / "in.wav", std::string("--rate"),
                                        std::to_string(c.rate), std::string("--block"), std::to_string(c.block),
                                        std::string("--tail"), std::to_string(tail_seconds), dir / "out.wav"})
        arguments.push_back(argument);
    const RunResult result = run_host(arguments);
    ASSERT_EQ(result.status, 0) << result.err;

    const Sound rendered = read_sound(dir / "out.wav");
    const long long total = frames + std::llround(tail_seconds * c.rate);
    ASSERT_EQ(rendered.channels, 2);
    ASSERT_EQ(rendered.frames(), total);
    const Channels expected = c.reference(noise, c.rate, c.block, total);
    EXPECT_GT(rms(expected[0], 0, frames), 0.01);
    for (size_t channel = 0; channel < 2; ++channel)
        for (long long i = 0; i < total; ++i)
            ASSERT_EQ(rendered.samples[channel][static_cast<size_t>(i)], expected[channel][static_cast<size_t>(i)])
                << "channel " << channel << ", frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Formats, EffectInput, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& each) { return std::string(each.param.name); });

}  // namespace
