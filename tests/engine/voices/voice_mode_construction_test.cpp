/*
 * Checks the state of a voice-mode engine right after construction, before a block is rendered:
 * which controls remain host ports, the resting voice record, the mixing buffers and the voice
 * counts derived from the limit. It also covers the pitch of a note under its channel's tuning
 * offsets, and that engines built on several threads at once end up with the same static tuning
 * collection.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "engine.h"
#include "metadata.h"

namespace {

TEST(VoiceModeConstruction, VoiceControlsLeaveThePorts)
{
    VSTPlugin engine(8, 44100);
    const VSTUI& ui = *engine.ui[0];
    EXPECT_STREQ(ui.elems[engine.freq_elem].label, "freq");
    EXPECT_STREQ(ui.elems[engine.gain_elem].label, "gain");
    EXPECT_STREQ(ui.elems[engine.gate_elem].label, "gate");
    // Port -1 marks a control that is not offered to the host; the voice layer sets freq, gain and
    // gate for each note instead.
    EXPECT_EQ(ui.elems[engine.gate_elem].port, -1);

    // "Gain", "sustain" and the output "level" stay host parameters.
    ASSERT_EQ(ui.port_count, 3);
    EXPECT_STREQ(ui.elems[engine.ctrls[0]].label, "Gain");
    EXPECT_STREQ(engine.units[0], "lin");
    EXPECT_EQ(engine.n_inctrls, 2);
    EXPECT_EQ(engine.n_outctrls, 1);
    EXPECT_STREQ(ui.elems[engine.outctrls[0]].label, "level");
    EXPECT_EQ(engine.ports[2], 0.0f);
    EXPECT_EQ(engine.cc_map.at(64), 1);  // the check button's input ordinal
}

TEST(VoiceModeConstruction, VoiceRecordStartsAtRest)
{
    VSTPlugin engine(8, 44100);
    ASSERT_NE(engine.vd, nullptr);
    const VoiceData& vd = *engine.vd;
    EXPECT_EQ(engine.n_instances, 8);
    // All 8 instances count as voices until the first block applies the polyphony of 4.
    EXPECT_EQ(engine.nvoices, 8);
    EXPECT_EQ(engine.polyphony, 4);
    EXPECT_EQ(vd.n_free, 8);
    EXPECT_EQ(vd.n_used, 0);
    EXPECT_TRUE(vd.used_queue.empty());
    EXPECT_TRUE(vd.pending_off.empty());
    EXPECT_EQ(std::vector<int>(vd.free_queue.begin(), vd.free_queue.end()),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (const auto& channel : vd.note_voice)
        for (int8_t voice : channel) ASSERT_EQ(voice, -1);
    for (int ch = 0; ch < 16; ++ch) {
        EXPECT_EQ(vd.bend_range[ch], 2.0f);
        EXPECT_EQ(vd.pitch_bend[ch], 0.0f);
        EXPECT_EQ(vd.channel_tune[ch], 0.0f);
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(vd.lastgate[i], 0.0f);
        EXPECT_EQ(vd.note_info[i].ch, 0);
        EXPECT_EQ(vd.note_info[i].note, 0);
    }
}

TEST(VoiceModeConstruction, MixingBuffersForEachOutput)
{
    VSTPlugin engine(8, 44100);
    EXPECT_EQ(engine.outbuf_len, 512u);
    ASSERT_NE(engine.outbuf, nullptr);
    EXPECT_NE(engine.outbuf[0], nullptr);
    EXPECT_NE(engine.outbuf[1], nullptr);
    EXPECT_NE(engine.inbuf, nullptr);  // an array without buffers: no inputs
}

// The limit is capped at 127 and then halved as an integer: 5 / 2 = 2, and 300 becomes 127
// instances with a polyphony of 63. A limit of 1 gives a polyphony of 0 with one instance.
TEST(VoiceModeConstruction, PolyphonyStartsAtHalfTheVoiceLimit)
{
    const struct {
        int limit, polyphony, instances;
    } cases[] = {{1, 0, 1}, {2, 1, 2}, {5, 2, 5}, {8, 4, 8}, {127, 63, 127}, {300, 63, 127}};
    for (const auto& c : cases) {
        VSTPlugin engine(c.limit, 44100);
        EXPECT_EQ(engine.polyphony, c.polyphony) << c.limit;
        EXPECT_EQ(engine.n_instances, c.instances) << c.limit;
        EXPECT_EQ(engine.vd->free_queue.capacity(), static_cast<size_t>(c.instances)) << c.limit;
    }
}

TEST(VoicePitch, FollowsTheChannelsTuning)
{
    VSTPlugin engine(2, 44100);
    VoiceData& vd = *engine.vd;
    EXPECT_EQ(vd.voice_pitch(0, 69), 440.0f);
    EXPECT_EQ(vd.voice_pitch(5, 57), 220.0f);
    EXPECT_EQ(vd.voice_pitch(15, 81), 880.0f);

    // 69 % 12 = 9, so note 69 moves by half a semitone; note 70 is pitch class 10 and keeps its
    // pitch.
    vd.octave_tuning[3][9] = 0.5f;
    EXPECT_FLOAT_EQ(vd.voice_pitch(3, 69), static_cast<float>(440.0 * std::exp2(0.5 / 12)));
    EXPECT_EQ(vd.voice_pitch(3, 70), vd.voice_pitch(0, 70));

    vd.channel_tune[1] = 12.0f;
    EXPECT_EQ(vd.voice_pitch(1, 69), 880.0f);
}

TEST(VoiceModeConstruction, EnginesOnSeveralThreadsShareOneTuningCollection)
{
    std::vector<const MTSTunings*> seen(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] {
            VSTPlugin engine(8, 48000);
            // The vector has its full size before the threads start and each thread writes its own
            // element, so no lock is needed; the joins below must come before the reads.
            seen[t] = VSTPlugin::load_sysex_data();
        });
    for (auto& thread : threads) thread.join();
    ASSERT_NE(VSTPlugin::mts, nullptr);
    for (const MTSTunings* collection : seen) EXPECT_EQ(collection, VSTPlugin::mts);
    EXPECT_EQ(VSTPlugin::n_tunings, static_cast<int32_t>(VSTPlugin::mts->entries.size()));
    EXPECT_EQ(VSTPlugin::meta, metadata_store());
}

}  // namespace
