// The LV2 edition loaded through lilv as a workstation loads it: the same
// samples as the VST module for the same settings, MIDI at its frame, and
// the sound behaviour for whatever a host sends.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "lv2_test_host.h"
#include "test_host.h"
#include "vst_event_list.h"

namespace {

const char* const bundle = LV2_BUNDLE_DIR;
const char* const uri = "urn:orvek:Morvandel_42qx";
constexpr uint32_t controls = 16;
constexpr int ctrl_value_in = 0, gain = 2, low_pass_freq = 7, freq = 12, gate = 13;

using Samples = std::vector<float>;

// One block's settings: control values in their own units, and controller
// values sent at the block's start.
struct BlockSettings {
    std::vector<std::pair<int, float>> values;
    std::vector<unsigned char> controller_1;
};

// Renders the same blocks through both editions and compares every sample.
class SameSound : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    double rate() const { return std::get<0>(GetParam()); }
    uint32_t block() const { return static_cast<uint32_t>(std::get<1>(GetParam())); }

    void expect_same_sound(const std::vector<BlockSettings>& blocks)
    {
        Lv2TestHost lv2(bundle, uri, rate(), static_cast<int>(block()));
        ASSERT_TRUE(lv2.loaded());
        TestHost vst(ORVEK_MODULE_PATH);
        ASSERT_NE(vst.effect, nullptr);
        vst.resume(static_cast<float>(rate()), static_cast<VstInt32>(block()));

        Samples vst_left, vst_right, lv2_left, lv2_right;
        bool sounded = false;
        for (size_t b = 0; b < blocks.size(); ++b) {
            VstEventList events;
            for (const auto& [index, value] : blocks[b].values) {
                // The VST edition takes the value as typed text, exactly.
                char text[64];
                std::snprintf(text, sizeof text, "%.17g", static_cast<double>(value));
                ASSERT_TRUE(vst.type_in(index, text));
                lv2.set(static_cast<uint32_t>(index), value);
            }
            for (unsigned char v : blocks[b].controller_1) {
                events.midi(0xB0, 1, v);
                lv2.midi(0, {0xB0, 1, v});
            }
            if (!events.empty()) vst.send(events);
            vst.render(vst_left, vst_right, static_cast<VstInt32>(block()));
            lv2.run(block(), lv2_left, lv2_right);
            for (uint32_t s = 0; s < block(); ++s) {
                ASSERT_EQ(lv2_left[s], vst_left[s]) << "block " << b << " frame " << s;
                ASSERT_EQ(lv2_right[s], vst_right[s]) << "block " << b << " frame " << s;
                sounded = sounded || vst_left[s] != 0.0f;
            }
        }
        EXPECT_TRUE(sounded);
    }

    // About a second of blocks.
    size_t block_count() const { return static_cast<size_t>(rate() / block()) + 1; }
};

TEST_P(SameSound, DefaultNote)
{
    std::vector<BlockSettings> blocks(block_count());
    blocks[0].values = {{gate, 1.0f}};
    expect_same_sound(blocks);
}

TEST_P(SameSound, PatternOfGateAndFreq)
{
    const float pitches[] = {220.0f, 330.5f, 440.25f, 97.0f};
    std::vector<BlockSettings> blocks(block_count());
    for (size_t b = 0; b < blocks.size(); b += 8) {
        const size_t note = b / 8;
        blocks[b].values = {{freq, pitches[note % 4]}, {gate, note % 3 == 2 ? 0.0f : 1.0f}};
    }
    expect_same_sound(blocks);
}

TEST_P(SameSound, RandomControlSetsAtBlockBoundaries)
{
    std::mt19937 random(1234u + static_cast<unsigned>(block()));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // The ranges of the 16 controls.
    const float low[controls] = {0, 100, 0, 0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 0.1f, 0.125f, 40, 0, 0, 0};
    const float high[controls] = {127, 1000, 8, 10, 1, 1, 10, 1, 1, 7.9f, 100, 1, 2000, 1, 500, 8};
    std::vector<BlockSettings> blocks(block_count());
    blocks[0].values = {{gate, 1.0f}};
    for (size_t b = 4; b < blocks.size(); b += 4)
        for (int c = 0; c < 3; ++c) {
            const int index = static_cast<int>(random() % controls);
            // Keep the filters' corners in the audible range, so that the
            // sound stays finite and each value is heard.
            if (index == low_pass_freq || index == 4) continue;
            blocks[b].values.push_back({index, low[index] + unit(random) * (high[index] - low[index])});
        }
    expect_same_sound(blocks);
}

TEST_P(SameSound, ControllerOneSweeps)
{
    std::vector<BlockSettings> blocks(block_count());
    blocks[0].values = {{gate, 1.0f}, {ctrl_value_in, 0.0f}};
    for (size_t b = 1; b < blocks.size(); ++b)
        blocks[b].controller_1 = {static_cast<unsigned char>((b * 5) % 128)};
    expect_same_sound(blocks);
}

INSTANTIATE_TEST_SUITE_P(RatesAndBlocks, SameSound,
                         ::testing::Combine(::testing::Values(44100, 48000, 96000), ::testing::Values(64, 256, 1024)),
                         [](const auto& test) {
                             return std::to_string(std::get<0>(test.param)) + "Hz_block" +
                                    std::to_string(std::get<1>(test.param));
                         });

// ---- one instance, driven as hosts drive it ----

class Lv2Edition : public ::testing::Test {
protected:
    Lv2TestHost host{bundle, uri, 48000};
    Samples left, right;

    void SetUp() override
    {
        ASSERT_TRUE(host.loaded());
        host.set(gate, 1.0f);
        host.set(ctrl_value_in, 0.0f);  // silent until controller 1 opens it
    }
    // A second instance that has seen the same settings.
    static bool same(const Samples& a, const Samples& b, size_t from = 0, size_t to = SIZE_MAX)
    {
        to = std::min({to, a.size(), b.size()});
        for (size_t s = from; s < to; ++s)
            if (a[s] != b[s]) return false;
        return true;
    }
};

TEST_F(Lv2Edition, DescribesItsPortsThroughLilv)
{
    EXPECT_EQ(host.port_count(), controls + 2 + 1);
    EXPECT_EQ(host.control_count(), controls);
    EXPECT_EQ(host.port("ctrl_value_in_ctrl_1"), 0);
    EXPECT_EQ(host.port("gate"), gate);
    EXPECT_EQ(host.port("out_left"), 16);
    EXPECT_EQ(host.port("out_right"), 17);
    EXPECT_EQ(host.port("midi_in"), 18);
    EXPECT_FLOAT_EQ(host.default_value(gain), 0.17f);
    EXPECT_FLOAT_EQ(host.default_value(freq), 200.0f);
}

TEST_F(Lv2Edition, MidiEventChangesTheSoundFromItsFrame)
{
    Lv2TestHost split(bundle, uri, 48000);
    split.set(gate, 1.0f);
    split.set(ctrl_value_in, 0.0f);
    Samples warm_left, warm_right;
    host.midi(0, {0xB0, 1, 40});
    split.midi(0, {0xB0, 1, 40});
    host.run(4096, warm_left, warm_right);
    split.run(4096, warm_left, warm_right);

    host.midi(100, {0xB0, 1, 127});
    host.run(256, left, right);
    Samples first, first_right, rest, rest_right;
    split.run(100, first, first_right);
    split.midi(0, {0xB0, 1, 127});
    split.run(156, rest, rest_right);
    first.insert(first.end(), rest.begin(), rest.end());

    EXPECT_TRUE(same(left, first));  // one run split at the event's frame
    Lv2TestHost unchanged(bundle, uri, 48000);
    unchanged.set(gate, 1.0f);
    unchanged.set(ctrl_value_in, 0.0f);
    unchanged.midi(0, {0xB0, 1, 40});
    unchanged.run(4096, warm_left, warm_right);
    Samples without_left, without_right;
    unchanged.run(256, without_left, without_right);
    EXPECT_TRUE(same(left, without_left, 0, 100));
    EXPECT_FALSE(same(left, without_left, 100, 101));
}

// What a host may get wrong, each against the run it should equal.
TEST_F(Lv2Edition, BadInputGetsTheSoundBehaviour)
{
    Lv2TestHost reference(bundle, uri, 48000);
    reference.set(gate, 1.0f);
    reference.set(ctrl_value_in, 0.0f);
    Samples expected, expected_right;

    // Controls: not a number keeps the last good value; beyond the range is
    // limited.
    host.set(gain, 4.0f);
    reference.set(gain, 4.0f);
    host.run(64, left, right);
    reference.run(64, expected, expected_right);
    host.set(gain, std::numeric_limits<float>::quiet_NaN());
    host.set(freq, 1e30f);
    reference.set(freq, 2000.0f);
    host.run(256, left, right);
    reference.run(256, expected, expected_right);
    EXPECT_TRUE(same(left, expected));

    // An event running past its sequence ends the reading: the events after
    // it are not seen.
    host.midi(0, {0xB0, 1, 100});
    reference.midi(0, {0xB0, 1, 100});
    std::vector<unsigned char> oversize(16, 0);
    const uint32_t size = 1000, midi_type = host.map("http://lv2plug.in/ns/ext/midi#MidiEvent");
    std::memcpy(oversize.data() + 8, &size, 4);
    std::memcpy(oversize.data() + 12, &midi_type, 4);
    host.raw_event_bytes(oversize);
    host.run(256, left, right);
    reference.run(256, expected, expected_right);
    EXPECT_TRUE(same(left, expected));

    // Out of order, or beyond the run: at the last frame reached.
    host.midi(200, {0xB0, 1, 20});
    host.midi(50, {0xB0, 1, 90});
    host.midi(5000, {0xB0, 1, 127});
    reference.midi(200, {0xB0, 1, 20});
    reference.midi(200, {0xB0, 1, 90});
    reference.midi(255, {0xB0, 1, 127});
    host.run(256, left, right);
    reference.run(256, expected, expected_right);
    EXPECT_TRUE(same(left, expected));

    // run(0) does nothing, whatever is queued or set.
    host.set(gain, 8.0f);
    host.midi(0, {0xB0, 1, 0});
    host.run(0, left, right);
    host.set(gain, 4.0f);
    host.run(256, left, right);
    reference.run(256, expected, expected_right);
    EXPECT_TRUE(same(left, expected));
}

TEST_F(Lv2Edition, UnconnectedPortsAreNotTouched)
{
    Lv2TestHost reference(bundle, uri, 48000);
    reference.set(gate, 1.0f);
    reference.set(ctrl_value_in, 0.0f);
    host.disconnect(gain);
    host.disconnect(17);  // right output
    host.midi(0, {0xB0, 1, 100});
    reference.midi(0, {0xB0, 1, 100});
    Samples expected, expected_right;
    for (uint32_t frames : {64u, 5000u, 10000u}) {  // longer than the announced block too
        host.run(frames, left, right);
        reference.run(frames, expected, expected_right);
        EXPECT_TRUE(same(left, expected)) << frames;
        EXPECT_EQ(right, Samples(frames, 0.0f)) << frames;
    }
    host.disconnect(18);  // MIDI: nothing is read
    host.midi(0, {0xB0, 1, 0});
    host.run(256, left, right);
    reference.run(256, expected, expected_right);
    EXPECT_TRUE(same(left, expected));
}

}  // namespace
