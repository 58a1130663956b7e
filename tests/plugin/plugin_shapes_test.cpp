// Test plug-ins of each shape a description can take, loaded as a VST host
// loads them: their channels and parameters, an effect's inputs (shared with
// its outputs or not given at all) and meters a host reads but cannot set.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "audio_channels.h"
#include "described_generator.h"
#include "test_host.h"

namespace {

constexpr VstInt32 block = 256;

struct Shape {
    const char* name;
    const char* module;
    int inputs;
    int outputs;
    int parameters;
    float level;  // the mean of its input controls at their initial values
};

const Shape instruments[] = {{"MonoTest", MONOTEST_MODULE, 0, 1, 3, 0.25f},
                             {"QuadTest", QUADTEST_MODULE, 0, 4, 1, 0.8f},
                             {"WideTest", WIDETEST_MODULE, 0, 2, wide_instrument_controls, 0.5f}};
const Shape effects[] = {{"BareTest", BARETEST_MODULE, 1, 1, 0, 0.5f}, {"MeterTest", METERTEST_MODULE, 2, 2, 2, 1.0f}};

std::string shape_name(const ::testing::TestParamInfo<Shape>& info) { return info.param.name; }
// gtest prints a failing case by its name.
void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class VstShape : public ::testing::TestWithParam<Shape> {
protected:
    const Shape& shape = GetParam();
    TestHost host{GetParam().module};

    void SetUp() override
    {
        ASSERT_NE(host.effect, nullptr);
        host.resume(48000.0f, block);
    }
    AudioChannels render(AudioChannels& inputs)
    {
        AudioChannels outputs(static_cast<size_t>(shape.outputs), block, -123.0f);
        auto in = inputs.pointers();
        auto out = outputs.pointers();
        host.process(in.data(), out.data(), block);
        return outputs;
    }
};

TEST_P(VstShape, DeclaresItsChannelsAndParameters)
{
    EXPECT_EQ(host.effect->numInputs, shape.inputs);
    EXPECT_EQ(host.effect->numOutputs, shape.outputs);
    EXPECT_EQ(host.effect->numParams, shape.parameters);
    EXPECT_EQ(host.text(effGetEffectName), shape.name);
    VstPinProperties pin{};
    EXPECT_TRUE(host.dispatch(effGetOutputProperties, shape.outputs - 1, 0, &pin));
    EXPECT_FALSE(host.dispatch(effGetOutputProperties, shape.outputs, 0, &pin));
    EXPECT_EQ(host.dispatch(effGetInputProperties, shape.inputs - 1, 0, &pin) != 0, shape.inputs > 0);
    EXPECT_EQ(host.chunk().size(), sizeof(float) * static_cast<size_t>(shape.parameters));
    // Without controls there is no state, and no chunk to offer.
    EXPECT_EQ((host.effect->flags & effFlagsProgramChunks) != 0, shape.parameters > 0);
}

// A host files an instrument under synths and an effect under effects; an
// effect that no MIDI controller moves takes no MIDI.
TEST_P(VstShape, SaysWhatItIsAndWhetherItTakesMidi)
{
    const bool effect = shape.inputs > 0;
    EXPECT_EQ(host.dispatch(effGetPlugCategory), effect ? kPlugCategEffect : kPlugCategSynth);
    char midi_events[] = "receiveVstMidiEvent";
    EXPECT_EQ(host.dispatch(effCanDo, 0, 0, midi_events), effect ? -1 : 1);
    EXPECT_EQ(host.dispatch(effGetNumMidiInputChannels), effect ? 0 : 16);
}

// Output c is the source (input n-1-c of n, or the generator's own wave)
// times the level, over c + 1.
TEST_P(VstShape, RendersEveryOutputFromItsSource)
{
    AudioChannels inputs = white_noise(static_cast<size_t>(shape.inputs), block, 11);
    for (int b = 0; b < 3; ++b) {
        const AudioChannels outputs = render(inputs);
        ASSERT_TRUE(outputs.all_finite());
        for (int c = 0; c < shape.outputs; ++c)
            for (size_t s = 0; s < block; ++s) {
                const float expected =
                    c < shape.inputs ? inputs.samples[shape.inputs - 1 - c][s] * shape.level / static_cast<float>(c + 1)
                                     : outputs.samples[0][s] / static_cast<float>(c + 1);
                ASSERT_FLOAT_EQ(outputs.samples[c][s], expected) << "output " << c << " frame " << s;
            }
        EXPECT_NE(outputs.samples[0], std::vector<float>(block, 0.0f));
    }
}

// What only an effect has: inputs.
class VstEffect : public VstShape {};

TEST_P(VstEffect, AnInputSharedWithAnOutputGivesTheSameSamples)
{
    TestHost in_place(shape.module);
    in_place.resume(48000.0f, block);
    for (unsigned b = 0; b < 4; ++b) {
        AudioChannels inputs = white_noise(static_cast<size_t>(shape.inputs), block, b);
        const AudioChannels separate = render(inputs);
        // Each output's buffer holds the input of the same number.
        AudioChannels shared = inputs;
        auto buffers = shared.pointers();
        in_place.process(buffers.data(), buffers.data(), block);
        EXPECT_EQ(shared, separate) << "block " << b;
    }
}

TEST_P(VstEffect, NoInputsReadAsSilence)
{
    AudioChannels outputs(static_cast<size_t>(shape.outputs), block, -123.0f);
    auto out = outputs.pointers();
    host.process(nullptr, out.data(), block);
    EXPECT_EQ(outputs, AudioChannels(static_cast<size_t>(shape.outputs), block));
}

INSTANTIATE_TEST_SUITE_P(Instruments, VstShape, ::testing::ValuesIn(instruments), shape_name);
INSTANTIATE_TEST_SUITE_P(Effects, VstShape, ::testing::ValuesIn(effects), shape_name);
INSTANTIATE_TEST_SUITE_P(Effects, VstEffect, ::testing::ValuesIn(effects), shape_name);

// ---- parameters of particular shapes ----

TEST(VstMeter, ShowsTheGeneratorsValueAndIgnoresTheHost)
{
    TestHost host(MONOTEST_MODULE);
    ASSERT_NE(host.effect, nullptr);
    constexpr VstInt32 gate = 0, peak = 2;
    EXPECT_EQ(host.name(peak), "peak");
    host.resume(48000.0f, block);
    host.set(gate, 1.0f);
    std::vector<float> left, right;
    host.render(left, right, block);
    float block_peak = 0.0f;
    for (float x : left) block_peak = std::fmax(block_peak, std::fabs(x));
    ASSERT_GT(block_peak, 0.1f);
    EXPECT_EQ(host.get(peak), block_peak);  // its range is 0 .. 1

    host.set(peak, 0.0f);
    EXPECT_FALSE(host.type_in(peak, "0.01"));
    EXPECT_EQ(host.get(peak), block_peak);
    char shown[32];
    std::snprintf(shown, sizeof shown, "%0.5g", static_cast<double>(block_peak));
    EXPECT_EQ(host.display(peak), shown);
}

TEST(VstMeter, UnitsLv2DoesNotNameAreShown)
{
    TestHost host(METERTEST_MODULE);
    ASSERT_NE(host.effect, nullptr);
    EXPECT_EQ(host.label(0), "lin");
    EXPECT_EQ(host.label(1), "lin");
}

TEST(VstWide, EveryOneOfItsParametersReachesTheSound)
{
    TestHost host(WIDETEST_MODULE);
    ASSERT_NE(host.effect, nullptr);
    for (VstInt32 p = 0; p < wide_instrument_controls; ++p)
        ASSERT_EQ(host.name(p), "control " + std::to_string(p + 1));
    // All at 0.5, and in a second instance the last at 1: the mean of the
    // controls rises by 0.5 / 300.
    TestHost changed(WIDETEST_MODULE);
    changed.set(wide_instrument_controls - 1, 1.0f);
    std::vector<float> left, right, changed_left, changed_right;
    for (TestHost* h : {&host, &changed}) h->resume(48000.0f, block);
    host.render(left, right, block);
    changed.render(changed_left, changed_right, block);
    const float ratio = (0.5f * (wide_instrument_controls - 1) + 1.0f) / wide_instrument_controls / 0.5f;
    for (size_t s = 0; s < block; ++s) EXPECT_FLOAT_EQ(changed_left[s], left[s] * ratio) << s;
}

// A generator that declares no name carries the one its build gives.
TEST(VstNames, ABuildNamesAGeneratorWithoutAName)
{
    TestHost host(UNNAMEDTEST_MODULE);
    ASSERT_NE(host.effect, nullptr);
    EXPECT_EQ(host.text(effGetEffectName), "Unnamed Test");
}

}  // namespace
