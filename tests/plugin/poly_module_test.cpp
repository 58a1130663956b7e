/*
 * Loads the built polyphonic module as a plug-in and checks the two parameters that follow the
 * generator's own, through the host calls for text, normalized values, MIDI and stored state. Each
 * test gets a freshly loaded module from the fixture. Tests that render call resume first, then a
 * short block so that a parameter change is in force before the note that depends on it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include "plugin_host.h"
#include "module_tunings.h"

namespace {

const char* const module = POLY_MODULE_PATH;


constexpr int k = 3;  // "Gain", "sustain", "level"
// The indices double as positions in the chunk: floats 0 to 2 are the generator's, 3 is the
// polyphony and 4 the tuning.
constexpr int polyphony = k, tuning = k + 1;

struct Poly : ::testing::Test {
    PluginHost host{module};
    // A fatal failure here keeps the test body from running, so the bodies may dereference
    // host.effect.
    void SetUp() override { ASSERT_NE(host.effect, nullptr); }

    // Views the chunk as packed 4-byte floats. The byte count must be a multiple of 4, because the
    // vector's size is rounded down while the copy takes every byte.
    std::vector<float> chunk_floats()
    {
        const std::vector<unsigned char> bytes = host.chunk();
        std::vector<float> floats(bytes.size() / 4);
        std::memcpy(floats.data(), bytes.data(), bytes.size());
        return floats;
    }
    void set_chunk_floats(const std::vector<float>& floats)
    {
        std::vector<unsigned char> bytes(floats.size() * 4);
        std::memcpy(bytes.data(), floats.data(), bytes.size());
        host.set_chunk(bytes);
    }
};

TEST_F(Poly, IsASynthWithPolyphonyAndTuningParameters)
{
    const AEffect& e = *host.effect;
    EXPECT_TRUE(e.flags & effFlagsIsSynth);
    EXPECT_EQ(host.dispatch(effGetPlugCategory), 2);
    EXPECT_EQ(e.numParams, k + 2);
    EXPECT_EQ(e.uniqueID, 0x7bafd636);  // "poly_test"
    EXPECT_EQ(host.dispatch(effGetVendorVersion), 1025000);  // "1.25"
    EXPECT_EQ(host.name(0), "Gain");
    EXPECT_EQ(host.name(polyphony), "polyphony");
    EXPECT_EQ(host.name(tuning), "tuning");
    EXPECT_EQ(host.name(tuning + 1), "");
}

TEST_F(Poly, PolyphonyParameter)
{
    EXPECT_EQ(host.display(polyphony), "4 voices");
    // The values fit voices / 8: 4 / 8 = 0.5, and 0 is raised to one voice. A scale running from 1
    // to 8 would give 3 / 7 here.
    EXPECT_EQ(host.get(polyphony), 0.5f);
    host.set(polyphony, 0.0f);
    EXPECT_EQ(host.display(polyphony), "1 voices");
    host.set(polyphony, 0.5f);
    EXPECT_EQ(host.display(polyphony), "4 voices");
    EXPECT_TRUE(host.type_in(polyphony, "99"));
    EXPECT_EQ(host.display(polyphony), "8 voices");
    EXPECT_EQ(host.label(polyphony), "");
}

TEST_F(Poly, NotesThroughEventsMakeSound)
{
    std::vector<float> left, right;
    host.resume();
    host.render(left, right, 64);  // the first block switches to the requested polyphony
    host.midi(0x90, 69, 127);
    host.render(left, right, 512);
    float peak = 0.0f;
    for (float sample : left) peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.4f);  // gain 1 x "Gain" 1 x a 440 Hz sine
    EXPECT_EQ(left, right);

    host.midi(0x80, 69, 0);
    host.render(left, right, 512);
    // Exact zeros from the first frame: a released voice of this generator leaves no tail.
    for (float sample : left) ASSERT_EQ(sample, 0.0f);
}

TEST_F(Poly, TuningParameterSelectsByNumber)
{
    EXPECT_EQ(host.display(tuning), "0 default");
    // Four tunings lie at 0, 1/3, 2/3 and 1. 0.34 * 3 = 1.02 selects number 1, and reading back
    // gives that step's 1/3, not the 0.34 that was set.
    host.set(tuning, 0.34f);
    EXPECT_EQ(host.display(tuning), "1 alpha");
    EXPECT_FLOAT_EQ(host.get(tuning), 1.0f / 3);
    EXPECT_TRUE(host.type_in(tuning, "7"));
    EXPECT_EQ(host.display(tuning), "3 gamma");
    host.set(tuning, 0.0f);
    EXPECT_EQ(host.display(tuning), "0 default");
}

TEST_F(Poly, TuningTakesEffectOnTheVoicesFromTheNextBlock)
{
    // A retuned note plays a different frequency: compare zero crossings.
    auto crossings = [](const std::vector<float>& samples) {
        int count = 0;
        // A sine crosses zero twice a cycle, so one second of 440 Hz, 48000 frames, counts about
        // 880.
        for (size_t i = 1; i < samples.size(); ++i) count += (samples[i - 1] < 0) != (samples[i] < 0);
        return count;
    };
    std::vector<float> left, right;
    host.resume();
    host.type_in(tuning, "2");  // "beta": every pitch class 20 cents up
    host.render(left, right, 64);
    host.midi(0x90, 69, 127);
    host.render(left, right, 48000);
    const int tuned = crossings(left);
    host.midi(0x80, 69, 0);
    host.type_in(tuning, "0");
    // This block both ends the first note and applies the tuning, so the second count hears one
    // voice at one pitch.
    host.render(left, right, 64);
    host.midi(0x90, 69, 127);
    host.render(left, right, 48000);
    const int equal = crossings(left);
    EXPECT_NEAR(equal, 880, 2);
    // 20 cents are 0.2 semitones: 880 * 2^(0.2 / 12) is about 890, so the two tolerances of 2
    // cannot overlap.
    EXPECT_NEAR(tuned, 880 * std::exp2(0.2 / 12), 2);
}

TEST_F(Poly, ChunkCarriesPolyphonyAndTuning)
{
    std::vector<float> floats = chunk_floats();
    ASSERT_EQ(floats.size(), static_cast<size_t>(k + 2));
    EXPECT_EQ(floats[0], 1.0f);  // "Gain"
    EXPECT_EQ(floats[k], 4.0f);
    EXPECT_EQ(floats[k + 1], 0.0f);

    // The order of the rows matters: the not-a-number row expects the 8 voices left by the row
    // before it. Fractions are cut, 2.9 to 2.
    const struct {
        float stored_polyphony, stored_tuning;
        const char *polyphony_display, *tuning_display;
    } cases[] = {
        {2.9f, 2.0f, "2 voices", "2 beta"},
        {100.0f, 10.0f, "8 voices", "3 gamma"},  // beyond the last tuning: the last
        // Not a number: the polyphony stays (as a factory sound keeps it).
        {std::numeric_limits<float>::quiet_NaN(), -2.0f, "8 voices", "0 default"},
        {-5.0f, 1.0f, "1 voices", "1 alpha"},
    };
    for (const auto& c : cases) {
        floats[k] = c.stored_polyphony;
        floats[k + 1] = c.stored_tuning;
        set_chunk_floats(floats);
        EXPECT_EQ(host.display(polyphony), c.polyphony_display);
        EXPECT_EQ(host.display(tuning), c.tuning_display);
    }

    // Room for the generator's three floats but not the last two: the chunk is refused with 0, and
    // the tuning of the last row stays.
    std::vector<unsigned char> short_chunk(4 * k);
    EXPECT_EQ(host.set_chunk(short_chunk), 0);
    EXPECT_EQ(host.display(tuning), "1 alpha");
}

}  // namespace
