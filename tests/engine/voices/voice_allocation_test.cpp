/*
 * Drives the voice layer through alloc_voice, dealloc_voice and rendered blocks, and checks which
 * voice a note gets and what state is left. Free voices are taken from the front of free_queue and
 * released ones go to its back; used_queue runs from the oldest note to the newest, and its front
 * is stolen when no voice is free. A note-off that comes before a block has rendered the open gate
 * waits in pending_off until that block is done, so many tests call process() before a note-off to
 * get an immediate release.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "engine.h"
#include "poly_generator.h"
#include "voice_invariants.h"

namespace {

constexpr int block_len = 32;

// The voice record's invariants, checked after every operation.
::testing::AssertionResult VoiceRecordHolds(const VSTPlugin& engine)
{
    const std::string faults = voice_record_faults(engine);
    if (faults.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults;
}

std::vector<int> entries(const boost::circular_buffer<int>& queue) { return {queue.begin(), queue.end()}; }

class VoiceAllocation : public ::testing::Test {
protected:
    VSTPlugin engine{8, 44100};
    VoiceData& vd = *engine.vd;
    float left[block_len] = {};
    float right[block_len] = {};
    float* outputs[2] = {left, right};

    // Running, with the initial polyphony (4 voices) applied.
    void SetUp() override
    {
        engine.running = true;
        // A change of polyphony takes effect in process_audio, so this first block brings the
        // voice count from 8 to 4.
        process();
        ASSERT_EQ(engine.nvoices, 4);
    }

    void process()
    {
        engine.process_audio(block_len, nullptr, outputs);
        EXPECT_TRUE(VoiceRecordHolds(engine));
    }
    // Call it before starting notes: a switch of polyphony forgets the notes held.
    void use_voices(int count)
    {
        engine.polyphony = count;
        process();
        ASSERT_EQ(engine.nvoices, count);
    }
    int note_on(uint8_t ch, int8_t note, int8_t vel = 100)
    {
        const int voice = engine.alloc_voice(ch, note, vel);
        EXPECT_TRUE(VoiceRecordHolds(engine));
        return voice;
    }
    int note_off(uint8_t ch, int8_t note)
    {
        const int voice = engine.dealloc_voice(ch, note, 0);
        EXPECT_TRUE(VoiceRecordHolds(engine));
        return voice;
    }

    float control(int voice, int32_t elem) const { return *engine.ui[voice]->elems[elem].value_ptr; }
    float gate(int voice) const { return control(voice, engine.gate_elem); }
    float gain(int voice) const { return control(voice, engine.gain_elem); }
    float freq(int voice) const { return control(voice, engine.freq_elem); }
    mydsp& generator(int voice) const { return *static_cast<mydsp*>(engine.dsp[voice]); }

    // Copies the queues, the deferred set and the 16 x 128 note map by value, so two snapshots
    // show whether a call changed them. Gates and pitches are not included.
    auto record() const
    {
        return std::make_tuple(entries(vd.free_queue), entries(vd.used_queue), vd.pending_off,
                               std::vector<int8_t>(&vd.note_voice[0][0], &vd.note_voice[0][0] + 16 * 128));
    }
};

TEST_F(VoiceAllocation, TwoVoicesThreeNotesStealTheOldest)
{
    use_voices(2);
    EXPECT_EQ(note_on(0, 60), 0);
    process();
    EXPECT_EQ(note_on(0, 62), 1);
    process();

    EXPECT_EQ(note_on(0, 64), 0);
    EXPECT_EQ(vd.note_voice[0][60], -1);
    EXPECT_EQ(vd.note_voice[0][64], 0);
    EXPECT_EQ(entries(vd.used_queue), (std::vector<int>{1, 0}));
    EXPECT_EQ(freq(0), vd.voice_pitch(0, 64));
    EXPECT_EQ(gate(0), 1.0f);
    // Renders voice 0 with its new gate open, so that the note-off for 64 below releases it at
    // once.
    process();

    const auto before = record();
    // Note 60 lost its voice to 64, so its late note-off must find nothing; otherwise it would cut
    // note 64 short.
    EXPECT_EQ(note_off(0, 60), -1);
    EXPECT_EQ(record(), before);

    EXPECT_EQ(note_off(0, 64), 0);
    EXPECT_EQ(entries(vd.free_queue), (std::vector<int>{0}));
    EXPECT_EQ(entries(vd.used_queue), (std::vector<int>{1}));
    EXPECT_EQ(gate(0), 0.0f);
    EXPECT_EQ(gate(1), 1.0f);
}

TEST_F(VoiceAllocation, SameNoteOnTwoChannelsUsesTwoVoices)
{
    EXPECT_EQ(note_on(0, 60), 0);
    EXPECT_EQ(note_on(1, 60), 1);
    EXPECT_EQ(vd.note_voice[0][60], 0);
    EXPECT_EQ(vd.note_voice[1][60], 1);
    process();
    EXPECT_EQ(note_off(1, 60), 1);
    EXPECT_EQ(gate(0), 1.0f);
}

TEST_F(VoiceAllocation, NewNoteTakesTheChannelsControllerValues)
{
    engine.midivals[2][1] = 1.0f;  // "sustain" held on channel 2 only
    const int on_two = note_on(2, 60);
    const int on_zero = note_on(0, 60);
    // midivals is indexed by channel and input ordinal; inctrls turns the same ordinal, 1, into
    // the control's index in elems.
    const int32_t sustain = engine.inctrls[1];
    EXPECT_EQ(control(on_two, sustain), 1.0f);
    EXPECT_EQ(control(on_zero, sustain), 0.0f);
}

class VoiceRestart : public VoiceAllocation, public ::testing::WithParamInterface<bool> {};

// A generator that last saw the gate at 1 cannot tell when 1 is written over it, so one sample is
// rendered with the gate closed to give the note a fresh edge. If no block has run since the first
// note-on, lastgate is still 0 and no sample is needed. Either way the voice moves to the back of
// used_queue.
TEST_P(VoiceRestart, RestartsTheSameVoiceAsTheMostRecent)
{
    const bool block_saw_gate_open = GetParam();
    EXPECT_EQ(note_on(0, 60, 100), 0);
    EXPECT_EQ(note_on(0, 62, 100), 1);
    if (block_saw_gate_open) process();
    ASSERT_EQ(vd.lastgate[0], block_saw_gate_open ? 1.0f : 0.0f);

    mydsp& voice = generator(0);
    // A copy takes the one-sample step first, which gives the exact phase to expect without
    // touching the voice itself.
    mydsp one_sample_later = voice;
    one_sample_later.gate = 0.0f;
    float l = 0, r = 0;
    float* one_sample[2] = {&l, &r};
    one_sample_later.compute(1, nullptr, one_sample);
    const float phase_before = voice.phase;
    // If one sample did not move the phase, the two outcomes below would look alike and the test
    // would prove nothing.
    ASSERT_NE(one_sample_later.phase, phase_before);

    EXPECT_EQ(note_on(0, 60, 64), 0);
    if (block_saw_gate_open) {
        EXPECT_EQ(voice.phase, one_sample_later.phase);  // exactly one sample was rendered
        EXPECT_EQ(voice.level, 0.0f);                    // with the gate closed
    } else {
        EXPECT_EQ(voice.phase, phase_before);
    }
    EXPECT_EQ(gate(0), 1.0f);
    EXPECT_EQ(gain(0), static_cast<float>(64.0 / 127.0));
    EXPECT_EQ(vd.note_voice[0][60], 0);
    EXPECT_EQ(entries(vd.used_queue), (std::vector<int>{1, 0}));
}

INSTANTIATE_TEST_SUITE_P(AfterABlockOrWithinOneBatch, VoiceRestart, ::testing::Bool());

// A drum hit or a grace note: its note-off in the same batch waits until
// the next block has rendered it with the gate open.
TEST_F(VoiceAllocation, NoteOffInTheSameBatchSoundsForTheNextBlock)
{
    EXPECT_EQ(note_on(0, 60), 0);
    // Returns the voice although it sounds on; the note map forgets the note at once, so the
    // second note-off below finds nothing.
    EXPECT_EQ(note_off(0, 60), 0);
    EXPECT_EQ(std::vector<int>(vd.pending_off.begin(), vd.pending_off.end()), (std::vector<int>{0}));
    EXPECT_EQ(entries(vd.used_queue), (std::vector<int>{0}));
    EXPECT_EQ(vd.note_voice[0][60], -1);
    EXPECT_EQ(gate(0), 1.0f);
    EXPECT_EQ(note_off(0, 60), -1);

    process();
    EXPECT_TRUE(vd.pending_off.empty());
    EXPECT_TRUE(vd.used_queue.empty());
    EXPECT_EQ(entries(vd.free_queue), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(gate(0), 0.0f);
    EXPECT_EQ(vd.lastgate[0], 1.0f);  // the block saw the gate open
}

// By the time the block releases voice 0, the map entry for note 60 points to voice 1. The release
// may clear that entry only if it still names the voice being released.
TEST_F(VoiceAllocation, ReleasingADeferredVoiceKeepsTheNoteOfItsSuccessor)
{
    EXPECT_EQ(note_on(0, 60), 0);
    EXPECT_EQ(note_off(0, 60), 0);
    EXPECT_EQ(note_on(0, 60), 1);  // the same note again, on a fresh voice
    process();
    EXPECT_EQ(vd.note_voice[0][60], 1);
    EXPECT_EQ(gate(1), 1.0f);
    EXPECT_EQ(note_off(0, 60), 1);
    EXPECT_TRUE(vd.used_queue.empty());
}

// With both voices in use the oldest is stolen, even though its note-off is pending. If it stayed
// in pending_off, the next block would close the gate of the new note 64.
TEST_F(VoiceAllocation, StealingADeferredVoiceCancelsItsNoteOff)
{
    use_voices(2);
    EXPECT_EQ(note_on(0, 60), 0);
    EXPECT_EQ(note_off(0, 60), 0);
    EXPECT_EQ(note_on(0, 60), 1);
    EXPECT_EQ(note_on(0, 64), 0);  // steals the deferred voice
    EXPECT_TRUE(vd.pending_off.empty());
    EXPECT_EQ(vd.note_voice[0][64], 0);
    EXPECT_EQ(vd.note_voice[0][60], 1);
    EXPECT_EQ(entries(vd.used_queue), (std::vector<int>{1, 0}));
    EXPECT_EQ(gate(0), 1.0f);
}

// With gate_elem at -1 there is no gate for a block to see open, so a deferred note-off would have
// nothing to wait for. Do not call the helper gate() here: it would index elems with -1.
TEST_F(VoiceAllocation, WithoutAGateEveryNoteOffReleasesAtOnce)
{
    engine.gate_elem = -1;
    EXPECT_EQ(note_on(0, 60), 0);
    ASSERT_EQ(vd.lastgate[0], 0.0f);
    EXPECT_EQ(note_off(0, 60), 0);
    EXPECT_TRUE(vd.pending_off.empty());
    EXPECT_TRUE(vd.used_queue.empty());
    EXPECT_EQ(entries(vd.free_queue), (std::vector<int>{1, 2, 3, 0}));
}

// A negative note would index note_voice before the start of its row; numbers above 127 do not fit
// int8_t.
TEST_F(VoiceAllocation, NoteNumbersOutsideMidiAreIgnored)
{
    const auto before = record();
    EXPECT_EQ(note_on(0, -1), -1);
    EXPECT_EQ(note_off(0, -128), -1);
    EXPECT_EQ(record(), before);
}

TEST_F(VoiceAllocation, AllNotesOffOfOneChannel)
{
    EXPECT_EQ(note_on(3, 60), 0);
    EXPECT_EQ(note_on(5, 62), 1);
    EXPECT_EQ(note_on(3, 64), 2);
    // Lets the first three notes be heard, so that only the one started after this block can have
    // its note-off deferred.
    process();
    EXPECT_EQ(note_on(3, 67), 3);
    EXPECT_EQ(note_off(3, 67), 3);  // deferred
    vd.pitch_bend[3] = 1.5f;
    vd.pitch_bend[5] = -0.5f;

    engine.all_notes_off(3);
    EXPECT_TRUE(VoiceRecordHolds(engine));
    EXPECT_EQ(entries(vd.used_queue), (std::vector<int>{1}));
    EXPECT_EQ(entries(vd.free_queue), (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(vd.pending_off.empty());
    for (int v : {0, 2, 3}) EXPECT_EQ(gate(v), 0.0f) << v;
    EXPECT_EQ(gate(1), 1.0f);
    EXPECT_EQ(vd.note_voice[5][62], 1);
    EXPECT_EQ(vd.pitch_bend[3], 0.0f);
    EXPECT_EQ(vd.pitch_bend[5], -0.5f);
}

TEST_F(VoiceAllocation, AllNotesOffBringsTheRecordToRest)
{
    EXPECT_EQ(note_on(0, 60), 0);
    EXPECT_EQ(note_on(1, 62), 1);
    EXPECT_EQ(note_on(2, 64), 2);
    process();
    EXPECT_EQ(note_off(0, 60), 0);
    EXPECT_EQ(note_on(4, 65), 3);
    EXPECT_EQ(note_off(4, 65), 3);  // deferred
    for (float& bend : vd.pitch_bend) bend = 1.0f;
    // All three states are present here: voice 0 is free, 1 and 2 sound, and 3 waits for its
    // deferred release.
    ASSERT_EQ(entries(vd.free_queue), (std::vector<int>{0}));

    engine.all_notes_off();
    EXPECT_TRUE(VoiceRecordHolds(engine));
    EXPECT_EQ(entries(vd.free_queue), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(vd.used_queue.empty());
    EXPECT_TRUE(vd.pending_off.empty());
    for (int v = 0; v < 4; ++v) EXPECT_EQ(gate(v), 0.0f) << v;
    for (float bend : vd.pitch_bend) EXPECT_EQ(bend, 0.0f);
    for (const auto& channel : vd.note_voice)
        for (int8_t voice : channel) ASSERT_EQ(voice, -1);
}

TEST_F(VoiceAllocation, RetuningReachesTheChannelsSoundingAndDeferredVoices)
{
    EXPECT_EQ(note_on(2, 60), 0);
    EXPECT_EQ(note_on(4, 60), 1);
    EXPECT_EQ(note_on(2, 67), 2);
    EXPECT_EQ(note_off(2, 67), 2);  // deferred, still sounding
    const float other_channel = freq(1);

    // Two semitones up, so the expected pitches are those of 60 + 2 = 62 and 67 + 2 = 69 on
    // channel 0, which has no bend. The voices follow when update_voices runs.
    vd.pitch_bend[2] = 2.0f;
    engine.update_voices(2);
    EXPECT_TRUE(VoiceRecordHolds(engine));
    EXPECT_EQ(freq(0), vd.voice_pitch(0, 62));
    EXPECT_EQ(freq(2), vd.voice_pitch(0, 69));
    EXPECT_EQ(freq(1), other_channel);
}

struct VelocityCase {
    int8_t velocity;
    float gain;
};

class VelocityToGain : public VoiceAllocation, public ::testing::WithParamInterface<VelocityCase> {};

TEST_P(VelocityToGain, GainIsVelocityOver127)
{
    const int voice = note_on(0, 60, GetParam().velocity);
    EXPECT_EQ(gain(voice), GetParam().gain);
}

INSTANTIATE_TEST_SUITE_P(Velocities, VelocityToGain,
                         ::testing::Values(VelocityCase{127, 1.0f}, VelocityCase{64, static_cast<float>(64.0 / 127.0)},
                                           VelocityCase{1, static_cast<float>(1.0 / 127.0)}));

TEST_F(VoiceAllocation, PolyphonySwitchForgetsAllNotes)
{
    use_voices(8);
    // Voice v takes note 60 + v on channel v % 2, so voice 1 holds note 61 on channel 1, the note
    // tried again at the end.
    for (int v = 0; v < 8; ++v) EXPECT_EQ(note_on(static_cast<uint8_t>(v % 2), static_cast<int8_t>(60 + v)), v);
    process();
    engine.n_outctrls = 0;  // so that only the switch can mark the display
    engine.polyphony = 4;
    // Voice 5 lies beyond the new count of 4; a phase that stays put shows that it is not
    // rendered.
    const float phase_of_dropped_voice = generator(5).phase;

    process();
    EXPECT_EQ(engine.nvoices, 4);
    EXPECT_EQ(engine.polyphony, 4);
    EXPECT_TRUE(engine.display_changed);
    for (int v = 0; v < 8; ++v) EXPECT_EQ(gate(v), 0.0f) << v;
    EXPECT_EQ(entries(vd.free_queue), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(vd.used_queue.empty());
    for (const auto& channel : vd.note_voice)
        for (int8_t voice : channel) ASSERT_EQ(voice, -1);
    EXPECT_EQ(generator(5).phase, phase_of_dropped_voice);  // no longer rendered
    EXPECT_EQ(note_off(1, 61), -1);
}

}  // namespace
