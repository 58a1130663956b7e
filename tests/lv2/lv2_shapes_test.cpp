// Test plug-ins of each shape a description can take, loaded through lilv
// as workstations load them: their class and ports, the same samples as
// their VST modules, an effect's inputs (shared with its outputs or not
// connected) and output control ports that every run writes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "audio_channels.h"
#include "described_generator.h"
#include "lv2_test_host.h"
#include "test_host.h"

namespace {

constexpr uint32_t block = 256;
constexpr double rate = 48000;

struct Shape {
    const char* name;
    const char* module;
    std::vector<std::string> audio_symbols;  // inputs, then outputs
    uint32_t controls;
    bool midi_input = true;  // an effect that no MIDI controller moves has none
};

const Shape instruments[] = {
    {"MonoTest", MONOTEST_MODULE, {"out"}, 3},
    {"QuadTest", QUADTEST_MODULE, {"out_1", "out_2", "out_3", "out_4"}, 1},
    {"WideTest", WIDETEST_MODULE, {"out_left", "out_right"}, wide_instrument_controls},
};
const Shape effects[] = {
    {"BareTest", BARETEST_MODULE, {"in", "out"}, 0, false},
    {"MeterTest", METERTEST_MODULE, {"in_left", "in_right", "out_left", "out_right"}, 2, false},
};

std::string shape_name(const ::testing::TestParamInfo<Shape>& info) { return info.param.name; }
// gtest prints a failing case by its name.
void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

std::string bundle_of(const char* name) { return std::string(LV2_BUILD_DIR) + "/" + name + ".lv2"; }
std::string uri_of(const char* name) { return std::string("urn:orvek:") + name; }

class Lv2Shape : public ::testing::TestWithParam<Shape> {
protected:
    const Shape& shape = GetParam();
    Lv2TestHost host{bundle_of(GetParam().name), uri_of(GetParam().name), rate, static_cast<int>(block)};
    size_t inputs() const { return host.audio_inputs().size(); }
    size_t outputs() const { return host.audio_outputs().size(); }

    void SetUp() override { ASSERT_TRUE(host.loaded()); }

    AudioChannels run(Lv2TestHost& plugin, AudioChannels& in)
    {
        AudioChannels out(outputs(), block, -123.0f);
        plugin.run(block, in.pointers(), out.pointers());
        return out;
    }
};

// The controls first, then the audio inputs and outputs, then the MIDI input
// (of an instrument, or of an effect that a MIDI controller moves).
// (The class, which lilv names from the LV2 vocabulary, is checked with
// lv2info.)
TEST_P(Lv2Shape, ListsItsPorts)
{
    EXPECT_EQ(host.control_count(), shape.controls);
    ASSERT_EQ(host.port_count(), shape.controls + shape.audio_symbols.size() + (shape.midi_input ? 1 : 0));
    EXPECT_EQ(inputs() + outputs(), shape.audio_symbols.size());
    for (size_t i = 0; i < shape.audio_symbols.size(); ++i)
        EXPECT_EQ(host.port(shape.audio_symbols[i]), static_cast<int>(shape.controls + i)) << shape.audio_symbols[i];
    EXPECT_EQ(host.port("midi_in"), shape.midi_input ? static_cast<int>(host.port_count() - 1) : -1);
}

TEST_P(Lv2Shape, GivesTheSamplesOfItsVstModule)
{
    TestHost vst(shape.module);
    ASSERT_NE(vst.effect, nullptr);
    vst.resume(static_cast<float>(rate), static_cast<VstInt32>(block));
    for (unsigned b = 0; b < 6; ++b) {
        if (b == 3 && shape.controls > 0) {
            // A control at the top of its range, in both formats.
            host.set(0, 1.0f);
            ASSERT_TRUE(vst.type_in(0, "1"));
        }
        AudioChannels in = white_noise(inputs(), block, b);
        const AudioChannels lv2_out = run(host, in);
        AudioChannels vst_out(outputs(), block, -123.0f);
        auto in_list = in.pointers();
        auto out_list = vst_out.pointers();
        vst.process(in_list.data(), out_list.data(), static_cast<VstInt32>(block));
        ASSERT_EQ(lv2_out, vst_out) << "block " << b;
        ASSERT_NE(lv2_out.samples[0], std::vector<float>(block, 0.0f)) << "block " << b;
    }
}

// What only an effect has: inputs.
class Lv2Effect : public Lv2Shape {};

TEST_P(Lv2Effect, AnInputSharedWithAnOutputGivesTheSameSamples)
{
    Lv2TestHost in_place(bundle_of(shape.name), uri_of(shape.name), rate, static_cast<int>(block));
    for (unsigned b = 0; b < 4; ++b) {
        AudioChannels in = white_noise(inputs(), block, b);
        const AudioChannels separate = run(host, in);
        // Input c and output c connected to one buffer, holding the input.
        AudioChannels shared = in;
        in_place.run(block, shared.pointers(), shared.pointers());
        EXPECT_EQ(shared, separate) << "block " << b;
    }
}

TEST_P(Lv2Effect, UnconnectedInputsReadAsSilence)
{
    AudioChannels out(outputs(), block, -123.0f);
    host.run(block, {}, out.pointers());
    EXPECT_EQ(out, AudioChannels(outputs(), block));
}

INSTANTIATE_TEST_SUITE_P(Instruments, Lv2Shape, ::testing::ValuesIn(instruments), shape_name);
INSTANTIATE_TEST_SUITE_P(Effects, Lv2Shape, ::testing::ValuesIn(effects), shape_name);
INSTANTIATE_TEST_SUITE_P(Effects, Lv2Effect, ::testing::ValuesIn(effects), shape_name);

TEST(Lv2Meter, EveryRunWritesItsOutputControlPort)
{
    Lv2TestHost host(bundle_of("MeterTest"), uri_of("MeterTest"), rate, static_cast<int>(block));
    ASSERT_TRUE(host.loaded());
    const int peak = host.port("peak");
    ASSERT_EQ(peak, 1);
    for (float gain : {1.0f, 2.0f, 0.0f}) {
        host.set(static_cast<uint32_t>(host.port("gain")), gain);
        host.set(static_cast<uint32_t>(peak), -1.0f);  // a host's value is overwritten
        AudioChannels in = white_noise(2, block, 5);
        AudioChannels out(2, block);
        host.run(block, in.pointers(), out.pointers());
        float left_peak = 0.0f;
        for (float x : out.samples[0]) left_peak = std::fmax(left_peak, std::fabs(x));
        EXPECT_EQ(host.get(static_cast<uint32_t>(peak)), left_peak) << gain;
    }
}

TEST(Lv2Meter, AUnitLv2DoesNotNameIsDescribedByItsText)
{
    Lv2TestHost host(bundle_of("MeterTest"), uri_of("MeterTest"), rate);
    ASSERT_TRUE(host.loaded());
    EXPECT_EQ(host.unit_symbol(0), "lin");
    EXPECT_EQ(host.unit_symbol(1), "lin");
    EXPECT_EQ(host.unit_symbol(2), "");  // an audio port
}

// Every control input starts inside its range, "polyphony" of a one-voice
// instrument included (outputs declare no default).
TEST(Lv2Shapes, EveryDefaultLiesInItsRange)
{
    for (const char* name : {"MonoTest", "QuadTest", "BareTest", "WideTest", "MeterTest", "GroupedTest", "SoloTest"}) {
        Lv2TestHost host(bundle_of(name), uri_of(name), rate, static_cast<int>(block));
        ASSERT_TRUE(host.loaded()) << name;
        for (uint32_t p = 0; p < host.control_count(); ++p) {
            if (std::isnan(host.default_value(p))) continue;
            EXPECT_GE(host.default_value(p), host.minimum_value(p)) << name << " port " << p;
            EXPECT_LE(host.default_value(p), host.maximum_value(p)) << name << " port " << p;
        }
    }
}

}  // namespace
