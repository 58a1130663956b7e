// The polyphonic edition's LV2 bundle plays, sample for sample, what its VST
// module plays for the same notes and settings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lv2_test_host.h"
#include "module_tunings.h"
#include "test_host.h"
#include "vst_event_list.h"

namespace {

const char* const poly_uri = "urn:orvek:Morvandel_42qx_Poly";
constexpr int block = 256;
constexpr int polyphony = 14, tuning = 15;

// One block: settings (index, value in its own units), then MIDI messages at
// the block's start.
struct Step {
    // Typed into the VST module and set on the LV2 instance before the step's messages are passed
    // on.
    std::vector<std::pair<int, float>> values;
    std::vector<std::vector<unsigned char>> midi;
};

// Each step fills one block, and extra_blocks more follow with no new input, so releases and held
// notes are compared as well. Samples must match bit for bit, with no tolerance.
void expect_same_sound(const std::vector<Step>& steps, int extra_blocks)
{
    Lv2TestHost lv2(POLY_LV2_BUNDLE_DIR, poly_uri, 48000, block);
    ASSERT_TRUE(lv2.loaded());
    EXPECT_EQ(lv2.port("polyphony"), polyphony);
    EXPECT_EQ(lv2.port("tuning"), tuning);
    TestHost vst(POLY_EDITION_PATH);
    ASSERT_NE(vst.effect, nullptr);
    vst.resume(48000.0f, block);

    std::vector<float> vst_left, vst_right, lv2_left, lv2_right;
    bool sounded = false;
    for (size_t b = 0; b < steps.size() + static_cast<size_t>(extra_blocks); ++b) {
        if (b < steps.size()) {
            VstEventList events;
            for (const auto& [index, value] : steps[b].values) {
                // to_string writes six decimals, so a value needs an exact form that short, as 0.5
                // has, or the two editions would start from different numbers.
                ASSERT_TRUE(vst.type_in(index, std::to_string(value).c_str()));
                lv2.set(static_cast<uint32_t>(index), value);
            }
            for (const auto& message : steps[b].midi) {
                // Sysex varies in length and goes over whole; any other message here must have
                // three bytes, since message[1] and message[2] are read unchecked.
                if (message[0] == 0xF0)
                    events.sysex(message);
                else
                    events.midi(message[0], message[1], message[2]);
                lv2.midi(0, message);
            }
            if (!events.empty()) vst.send(events);
        }
        vst.render(vst_left, vst_right, block);
        lv2.run(block, lv2_left, lv2_right);
        ASSERT_EQ(lv2_left, vst_left) << "block " << b;
        ASSERT_EQ(lv2_right, vst_right) << "block " << b;
        for (float x : vst_left) sounded = sounded || x != 0.0f;
    }
    // Two silent renders would also compare equal, so at least one left sample must be non-zero.
    EXPECT_TRUE(sounded);
}

TEST(PolyEditionLv2, ChordBendAndRelease)
{
    // Bend bytes 0x7F 0x7F make 127 * 128 + 127 = 16383, the top of the range whose centre is
    // 8192.
    expect_same_sound({{{}, {{0x90, 60, 100}, {0x90, 64, 90}, {0x90, 67, 80}}},
                       {},
                       {{}, {{0xE0, 0x7F, 0x7F}}},
                       {},
                       {{}, {{0x80, 64, 0}}},
                       {{{11, 0.5f}}, {{0xB0, 1, 30}}}},
                      30);
}

TEST(PolyEditionLv2, PolyphonyAndStealing)
{
    // With polyphony 2, notes 60 and 64 fill the voices and 67 is one too many. The last step
    // starts and releases 72 within a single block.
    expect_same_sound({{{{polyphony, 2.0f}}, {}},
                       {{}, {{0x90, 60, 100}}},
                       {{}, {{0x90, 64, 100}}},
                       {{}, {{0x90, 67, 100}}},
                       {{}, {{0x80, 60, 0}, {0x90, 72, 100}, {0x80, 72, 0}}}},
                      20);
}

TEST(PolyEditionLv2, TuningPortAndTuningMessages)
{
    // The sysex is a MIDI scale/octave tuning with one byte per semitone from C, where 0x40 means
    // no shift. Note 62 is a D, whose byte 0x42 asks for 2 cents up.
    expect_same_sound({{{{tuning, 2.0f}}, {}},
                       {{}, {{0x90, 69, 100}}},
                       {{{tuning, 9.0f}}, {{0x90, 57, 100}}},  // beyond the last: the last
                       {{}, {{0xF0, 0x7F, 0x7F, 0x08, 0x08, 0x03, 0x7F, 0x7F, 0x40, 0x41, 0x42, 0x43, 0x44,
                              0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0xF7}}},
                       {{}, {{0x90, 62, 100}}}},
                      20);
}

}  // namespace
