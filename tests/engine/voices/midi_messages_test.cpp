/*
 * Feeds MIDI messages to an engine with eight voices and checks their effect on notes, tuning,
 * controllers and the voice record. The fixture's tests send short messages and read the engine's
 * tables and voice cells directly afterwards; they render no block, so what they see was done by
 * the message handler itself. Messages that must be ignored are checked by comparing full state
 * snapshots taken before and after. The last test instead mixes random messages, blocks and
 * polyphony requests from a fixed seed and checks the record's consistency after each step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine.h"
#include "voice_invariants.h"

// The polyphonic test generator: voice controls "freq", "gain", "gate";
// port 0 "Gain" (0..2), port 1 "sustain" (check button on controller 64),
// port 2 the output "level".
namespace {

constexpr int sustain_port = 1;

// Expected frequency of note 69 raised by some semitones: 12 gives 2^(12/12) * 440 = 880. The
// tests compare exactly, so the rounding matters: the note is summed in float and only then
// widened to double.
float a440_raised(float semitones)
{
    return static_cast<float>(std::exp2((static_cast<double>(69.0f + semitones) - 69.0) / 12.0) * 440.0);
}

// Everything a MIDI message could change in an engine with voices.
struct VoiceState {
    // The order in which values are appended is fixed, so equal states give equal vectors.
    std::vector<float> floats;
    std::vector<int> ints;

    explicit VoiceState(const VSTPlugin& engine)
    {
        const VoiceData& vd = *engine.vd;
        auto add = [this](const float* first, size_t count) { floats.insert(floats.end(), first, first + count); };
        add(&vd.octave_tuning[0][0], 16 * 12);
        for (const float* table : {vd.pitch_bend, vd.bend_range, vd.coarse_tune, vd.fine_tune, vd.channel_tune})
            add(table, 16);
        for (const float* channel_values : engine.midivals) add(channel_values, engine.ui[0]->port_count);
        // Covers all instances, including voices with no note, so a write to the wrong voice shows
        // too. Elements without a value cell are skipped.
        for (int i = 0; i < engine.n_instances; ++i)
            for (int j = 0; j < engine.ui[i]->elem_count; ++j)
                if (engine.ui[i]->elems[j].value_ptr) floats.push_back(*engine.ui[i]->elems[j].value_ptr);

        // The queues vary in length, so -1 marks where one ends. Without the marks, free {1, 2}
        // with used {3} would read the same as free {1} with used {2, 3}.
        ints.insert(ints.end(), &vd.note_voice[0][0], &vd.note_voice[0][0] + 16 * 128);
        ints.insert(ints.end(), {vd.n_free, vd.n_used, -1});
        ints.insert(ints.end(), vd.free_queue.begin(), vd.free_queue.end());
        ints.push_back(-1);
        ints.insert(ints.end(), vd.used_queue.begin(), vd.used_queue.end());
        ints.push_back(-1);
        ints.insert(ints.end(), vd.pending_off.begin(), vd.pending_off.end());
        for (int i = 0; i < engine.n_instances; ++i) ints.insert(ints.end(), {vd.note_info[i].ch, vd.note_info[i].note});
        for (const uint8_t* table :
             {engine.midi_state.rpn_param_msb, engine.midi_state.rpn_param_lsb, engine.midi_state.data_entry_msb, engine.midi_state.data_entry_lsb})
            ints.insert(ints.end(), table, table + 16);
    }
    // Floats are compared exactly; a NaN anywhere would make a state differ even from itself.
    bool operator==(const VoiceState& other) const { return floats == other.floats && ints == other.ints; }
};

class MidiMessages : public ::testing::Test {
protected:
    VSTPlugin engine{8, 44100};
    // Bound to the engine's record, so it must be declared after engine.
    VoiceData& vd = *engine.vd;

    void send(unsigned char status, unsigned char d1, unsigned char d2)
    {
        unsigned char event[4] = {status, d1, d2, 0};
        engine.process_midi(event, 4);
    }
    void control(unsigned char ch, unsigned char controller, unsigned char value)
    {
        send(static_cast<unsigned char>(0xB0 | ch), controller, value);
    }
    // Controllers 101 and 100 carry the high and low byte of a registered parameter number. Later
    // data entry (6 and 38) and steps (96 and 97) on that channel act on this selection.
    void select_rpn(unsigned char ch, unsigned char msb, unsigned char lsb)
    {
        control(ch, 101, msb);
        control(ch, 100, lsb);
    }
    // Returns the voice now recorded for the note, or -1 if it has none.
    int note_on(unsigned char ch, unsigned char note, unsigned char velocity = 100)
    {
        send(static_cast<unsigned char>(0x90 | ch), note, velocity);
        return vd.note_voice[ch][note];
    }
    float cell(int voice, int32_t elem) const { return *engine.ui[voice]->elems[elem].value_ptr; }
    float freq(int voice) const { return cell(voice, engine.freq_elem); }
    float sustain(int voice) const { return cell(voice, engine.ctrls[sustain_port]); }
};

TEST_F(MidiMessages, NoteOnStartsAVoiceAndNoteOffReleasesIt)
{
    // Both forms of release on channel 5; a note-on with velocity 0 counts as a note-off.
    const struct {
        const char* what;
        unsigned char status, velocity;
    } releases[] = {{"note-off", 0x85, 64}, {"note-on with velocity 0", 0x95, 0}};
    for (const auto& r : releases) {
        const int voice = note_on(5, 60, 127);
        ASSERT_GE(voice, 0) << r.what;
        EXPECT_EQ(freq(voice), vd.voice_pitch(5, 60));
        EXPECT_EQ(cell(voice, engine.gate_elem), 1.0f);
        EXPECT_EQ(cell(voice, engine.gain_elem), 1.0f);
        send(r.status, 60, r.velocity);
        // The note's entry is cleared at once, although no block has rendered the open gate yet.
        EXPECT_EQ(vd.note_voice[5][60], -1) << r.what;
    }
}

TEST_F(MidiMessages, PitchBendSpansTheBendRange)
{
    // The two bytes form a 14-bit number centred on 8192, scaled by the range: 0x60 and 0x00 give
    // 96 * 128 = 12288, and (12288 - 8192) / 8192 * 2 = 1 semitone. The top value 16383 is one
    // step short of the full range, while 0 reaches it exactly.
    const struct {
        unsigned char lsb, msb;
        float semitones;  // with the default range of 2
    } cases[] = {
        {0x00, 0x40, 0.0f},
        {0x00, 0x00, -2.0f},
        {0x7F, 0x7F, 2.0f * 8191 / 8192},
        {0x00, 0x60, 1.0f},
    };
    for (const auto& c : cases) {
        send(0xE3, c.lsb, c.msb);
        EXPECT_EQ(vd.pitch_bend[3], c.semitones) << int{c.lsb} << "," << int{c.msb};
        // The neighbouring channel must not bend along.
        EXPECT_EQ(vd.pitch_bend[2], 0.0f);
    }
}

TEST_F(MidiMessages, PitchBendRetunesTheChannelsSoundingVoices)
{
    const int bent = note_on(3, 69);
    const int other = note_on(4, 69);
    send(0xE3, 0x00, 0x60);
    EXPECT_EQ(freq(bent), a440_raised(1.0f));
    EXPECT_EQ(freq(other), 440.0f);
}

// The range is the high data byte in semitones plus the low one in hundredths: 12 and 50 give
// 12.5. A bend already applied keeps its old scale until another bend message arrives.
TEST_F(MidiMessages, BendRangeFromRegisteredParameterZero)
{
    const int voice = note_on(2, 69);
    send(0xE2, 0x7F, 0x7F);
    const float bend_before = vd.pitch_bend[2];

    select_rpn(2, 0, 0);
    control(2, 6, 12);
    control(2, 38, 50);
    EXPECT_EQ(vd.bend_range[2], 12.5f);
    EXPECT_EQ(vd.bend_range[1], 2.0f);
    EXPECT_EQ(vd.pitch_bend[2], bend_before);  // the new range waits for the next bend

    // The lowest bend gives the whole new range downwards.
    send(0xE2, 0x00, 0x00);
    EXPECT_EQ(vd.pitch_bend[2], -12.5f);
    EXPECT_EQ(freq(voice), a440_raised(-12.5f));
}

// Coarse tuning is the high data byte minus 64, so 76 gives +12, an octave above 440 Hz.
// Controllers 96 and 97 step that byte up and down and retune sounding voices at once.
TEST_F(MidiMessages, CoarseTuningMovesWholeSemitonesWithinTheDataRange)
{
    const int voice = note_on(1, 69);
    select_rpn(1, 0, 2);
    control(1, 6, 76);
    EXPECT_EQ(vd.coarse_tune[1], 12.0f);
    EXPECT_EQ(vd.channel_tune[1], 12.0f);
    EXPECT_EQ(freq(voice), 880.0f);

    control(1, 96, 0);
    EXPECT_EQ(vd.channel_tune[1], 13.0f);
    EXPECT_EQ(freq(voice), a440_raised(13.0f));

    // The byte stands at 77 here, so 50 steps reach 127 and the other ten must change nothing.
    for (int n = 0; n < 60; ++n) control(1, 96, 0);
    EXPECT_EQ(engine.midi_state.data_entry_msb[1], 127);
    EXPECT_EQ(vd.coarse_tune[1], 63.0f);

    // More steps than the 127 down to 0; the byte must stop there and not wrap round.
    for (int n = 0; n < 200; ++n) control(1, 97, 0);
    EXPECT_EQ(engine.midi_state.data_entry_msb[1], 0);
    EXPECT_EQ(vd.coarse_tune[1], -64.0f);
    EXPECT_EQ(vd.channel_tune[1], -64.0f);
    EXPECT_EQ(engine.midi_state.data_entry_lsb[1], 0);
}

// Fine tuning reads both data bytes as one 14-bit number around 8192: 96 and 0 give 12288, and
// 4096 / 8192 is 0.5 semitone. One increment raises the low byte, adding 1/8192.
TEST_F(MidiMessages, FineTuningCountsFractionsOfASemitone)
{
    const int voice = note_on(7, 69);
    select_rpn(7, 0, 1);
    control(7, 6, 96);
    control(7, 38, 0);
    EXPECT_EQ(vd.fine_tune[7], 0.5f);
    EXPECT_EQ(vd.channel_tune[7], 0.5f);
    EXPECT_EQ(freq(voice), a440_raised(0.5f));

    control(7, 96, 0);
    EXPECT_EQ(vd.fine_tune[7], 0.5f + 1.0f / 8192);

    // Coarse and fine add up.
    select_rpn(7, 0, 2);
    // 65 - 64 gives one semitone, added to the fine tuning that the earlier selection left in
    // place.
    control(7, 6, 65);
    EXPECT_EQ(vd.channel_tune[7], 1.0f + (0.5f + 1.0f / 8192));
}

// With coarse tuning selected the steps move the high byte; with the other selections tried here
// they move the low byte, even if no known parameter is selected. The moved byte stops at 0 or 127
// with no carry into the other: fine tuning at 96/0 stepped up 200 times ends at 96/127.
TEST_F(MidiMessages, IncrementAndDecrementStepOneDataByteWithinItsRange)
{
    const struct {
        const char* what;
        unsigned char rpn_msb, rpn_lsb, start_msb, start_lsb, controller;
        int times;
        unsigned char msb, lsb;
    } cases[] = {
        {"coarse up", 0, 2, 76, 5, 96, 60, 127, 5},
        {"coarse down", 0, 2, 76, 5, 97, 100, 0, 5},
        {"fine up, no carry", 0, 1, 96, 0, 96, 200, 96, 127},
        {"fine down", 0, 1, 96, 3, 97, 10, 96, 0},
        {"bend range up", 0, 0, 2, 120, 96, 20, 2, 127},
        {"bend range down", 0, 0, 2, 1, 97, 5, 2, 0},
        {"nothing selected", 127, 127, 10, 126, 96, 3, 10, 127},
        {"registered parameter 1/2", 1, 2, 10, 0, 96, 1, 10, 1},
    };
    for (const auto& c : cases) {
        select_rpn(9, c.rpn_msb, c.rpn_lsb);
        control(9, 6, c.start_msb);
        control(9, 38, c.start_lsb);
        for (int n = 0; n < c.times; ++n) control(9, c.controller, 0);
        EXPECT_EQ(engine.midi_state.data_entry_msb[9], c.msb) << c.what;
        EXPECT_EQ(engine.midi_state.data_entry_lsb[9], c.lsb) << c.what;
    }
}

TEST_F(MidiMessages, BendRangeStepsInHundredths)
{
    select_rpn(0, 0, 0);
    control(0, 6, 2);
    // 130 steps are enough to reach the limit from any low byte, so the result is 2 + 127 / 100 =
    // 3.27 wherever it started.
    for (int n = 0; n < 130; ++n) control(0, 96, 0);
    EXPECT_EQ(vd.bend_range[0], static_cast<float>(3.27));
}

TEST_F(MidiMessages, DataEntryWithoutASelectedParameterChangesNothingElse)
{
    // Besides 127/127, the pairs include ones that match a known selection in just one byte, such
    // as 0/5, so both bytes must be compared.
    const struct {
        unsigned char msb, lsb;
    } selections[] = {{127, 127}, {1, 2}, {0x7F, 0}, {0, 5}};
    const int voice = note_on(6, 69);
    for (const auto& s : selections) {
        select_rpn(6, s.msb, s.lsb);
        const float freq_before = freq(voice);
        control(6, 6, 76);
        control(6, 38, 5);
        // One step up and one down, so the data bytes end where they were.
        control(6, 96, 0);
        control(6, 97, 0);
        EXPECT_EQ(engine.midi_state.data_entry_msb[6], 76) << int{s.msb} << "/" << int{s.lsb};
        EXPECT_EQ(vd.bend_range[6], 2.0f);
        EXPECT_EQ(vd.coarse_tune[6], 0.0f);
        EXPECT_EQ(vd.fine_tune[6], 0.0f);
        EXPECT_EQ(vd.channel_tune[6], 0.0f);
        EXPECT_EQ(freq(voice), freq_before);
    }
}

// Controller 121 deselects the parameter and zeroes the data bytes, but leaves bend, range,
// tuning, pitch and the mapped button alone. The setup moves each of those off its default first,
// so a reset of one would be noticed.
TEST_F(MidiMessages, ResetAllControllersClearsOnlyTheRegisteredParameterBytes)
{
    const int voice = note_on(6, 69);
    select_rpn(6, 0, 0);
    control(6, 6, 12);
    select_rpn(6, 0, 2);
    // 70 - 64 = 6 semitones of coarse tuning.
    control(6, 6, 70);
    send(0xE6, 0x00, 0x60);
    control(6, 64, 127);
    const float bend = vd.pitch_bend[6], range = vd.bend_range[6], tune = vd.channel_tune[6];
    const float pitch = freq(voice);

    control(6, 121, 0);
    EXPECT_EQ(engine.midi_state.rpn_param_msb[6], 127);
    EXPECT_EQ(engine.midi_state.rpn_param_lsb[6], 127);
    EXPECT_EQ(engine.midi_state.data_entry_msb[6], 0);
    EXPECT_EQ(engine.midi_state.data_entry_lsb[6], 0);
    EXPECT_EQ(vd.pitch_bend[6], bend);
    EXPECT_EQ(vd.bend_range[6], range);
    EXPECT_EQ(vd.coarse_tune[6], 6.0f);
    EXPECT_EQ(vd.channel_tune[6], tune);
    EXPECT_EQ(freq(voice), pitch);
    EXPECT_EQ(sustain(voice), 1.0f);
    EXPECT_EQ(engine.midivals[6][sustain_port], 1.0f);

    // With coarse tuning still selected, 64 would set it to 0; the 6 that remains shows that the
    // data went nowhere.
    control(6, 6, 64);  // no parameter selected any more
    EXPECT_EQ(vd.coarse_tune[6], 6.0f);
}

TEST_F(MidiMessages, MappedButtonSwitchesAbove63)
{
    const struct {
        unsigned char value;
        // The last case follows an "on", so a small non-zero value is also seen to switch the
        // button off.
        float expected;
    } cases[] = {{0, 0.0f}, {63, 0.0f}, {64, 1.0f}, {127, 1.0f}, {1, 0.0f}};
    for (const auto& c : cases) {
        control(2, 64, c.value);
        EXPECT_EQ(engine.midivals[2][sustain_port], c.expected) << int{c.value};
        EXPECT_EQ(engine.midivals[3][sustain_port], 0.0f);
    }
}

TEST_F(MidiMessages, MappedControllerWritesOnlyTheVoicesOfItsChannel)
{
    const int on_2 = note_on(2, 60);
    const int on_3 = note_on(3, 62);
    control(2, 64, 127);
    // Checks idle voices too: only the one playing on channel 2 may change.
    for (int i = 0; i < engine.n_instances; ++i) EXPECT_EQ(sustain(i), i == on_2 ? 1.0f : 0.0f) << "voice " << i;
    EXPECT_EQ(engine.midivals[2][sustain_port], 1.0f);
    EXPECT_EQ(engine.midivals[3][sustain_port], 0.0f);
    EXPECT_EQ(engine.ports[sustain_port], 0.0f);  // the host's parameter stays

    // Later notes take the channel's value from midivals.
    EXPECT_EQ(sustain(note_on(2, 64)), 1.0f);
    EXPECT_EQ(sustain(note_on(3, 64)), 0.0f);
    EXPECT_EQ(sustain(on_3), 0.0f);
}

TEST_F(MidiMessages, AllSoundOffAndAllNotesOffReleaseOneChannel)
{
    for (const int controller : {120, 123}) {
        note_on(4, 60);
        note_on(4, 64);
        const int other = note_on(5, 60);
        // Bends the channel fully down first, so the 0 expected below shows that releasing the
        // channel also recentres its bend.
        send(0xE4, 0x00, 0x00);
        control(4, static_cast<unsigned char>(controller), 0);
        EXPECT_EQ(vd.note_voice[4][60], -1) << controller;
        EXPECT_EQ(vd.note_voice[4][64], -1) << controller;
        EXPECT_EQ(vd.note_voice[5][60], other) << controller;
        // Only the note on channel 5 is still in use.
        EXPECT_EQ(vd.n_used, 1) << controller;
        EXPECT_EQ(vd.pitch_bend[4], 0.0f) << controller;
        // Clears that note too, so the second controller starts with no note held.
        control(5, 120, 0);
    }
}

TEST_F(MidiMessages, OtherStatusBytesAreIgnored)
{
    // The sounding note and the selected parameter are bait: read as a note message, the first
    // event could end note 60, and read as a controller, the second would be data entry that
    // changes the coarse tuning.
    note_on(0, 60);
    select_rpn(0, 0, 2);
    const VoiceState before(engine);
    for (const int status : {0xA0, 0xC0, 0xD0, 0xF0, 0xF7, 0xFF, 0x00, 0x3C, 0x7F}) {
        send(static_cast<unsigned char>(status), 60, 0);
        send(static_cast<unsigned char>(status), 6, 70);
        EXPECT_TRUE(VoiceState(engine) == before) << status;
    }
}

// Bytes of 128 and up are not MIDI data; a message that carries one where
// the handler reads it is dropped, so that no note number indexes a table
// out of range.
TEST_F(MidiMessages, MessagesWithDataBytesAbove127AreIgnored)
{
    // Several cases equal a meaningful value plus 128: 188 is note 60, 134 is controller 6 and 228
    // is controller 100. Merely masking the top bit would turn them into valid messages that act
    // on this note or selection.
    note_on(0, 60);
    select_rpn(0, 0, 2);
    const struct {
        const char* what;
        unsigned char status, d1, d2;
    } cases[] = {
        {"note-on, note 188", 0x90, 0xBC, 100},
        {"note-on, note 255 velocity 0", 0x90, 0xFF, 0},
        {"note-on, velocity 128", 0x90, 60, 0x80},
        {"note-off, note 188", 0x80, 0xBC, 0},
        {"note-off, velocity 128", 0x80, 60, 0x80},
        {"pitch bend, LSB 128", 0xE0, 0x80, 0x40},
        {"pitch bend, MSB 255", 0xE0, 0x00, 0xFF},
        {"controller 134", 0xB0, 0x86, 70},
        {"data entry 128", 0xB0, 6, 0x80},
        {"reset all controllers, value 255", 0xB0, 121, 0xFF},
        {"all notes off, value 128", 0xB0, 123, 0x80},
        {"mapped button, value 192", 0xB0, 64, 0xC0},
        {"controller 228", 0xB0, 0xE4, 0},
    };
    // Taken once for all cases, so a change made by one makes the following ones fail as well.
    const VoiceState before(engine);
    for (const auto& c : cases) {
        send(c.status, c.d1, c.d2);
        EXPECT_TRUE(VoiceState(engine) == before) << c.what;
    }
}

// ---- random messages against the voice record's invariants ----

class RandomTraffic {
public:
    // Keeps a reference, so the engine must outlive this object.
    explicit RandomTraffic(VSTPlugin& engine) : engine_(engine) {}

    // Exactly sized heap copies, so that a sanitizer sees any read past the end.
    void midi()
    {
        std::unique_ptr<unsigned char[]> event(new unsigned char[3]);
        // The status comes first because the choice of the data bytes depends on it. It may also
        // be below 128, which is no status at all.
        event[0] = status();
        const unsigned char high = event[0] & 0xF0;
        // Mostly a controller from the list, since a random number would rarely hit one that does
        // something.
        event[1] = high == 0xB0 && chance(60) ? pick(controllers_) : data_byte(high == 0x80 || high == 0x90);
        event[2] = data_byte(false);
        // Mostly select registered parameters 0 to 2, so that data entry acts.
        if (high == 0xB0 && (event[1] == 100 || event[1] == 101) && chance(70))
            event[2] = static_cast<unsigned char>(event[1] == 101 ? 0 : uniform(0, 2));
        engine_.process_midi(event.get(), 3);
    }

    void sysex()
    {
        const std::vector<unsigned char> bytes = chance(50) ? tuning_message() : noise();
        std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), copy.get());
        // Now and then a null pointer comes with the real length, which the engine has to
        // withstand.
        if (chance(2))
            engine_.process_sysex(nullptr, static_cast<int>(bytes.size()));
        else
            engine_.process_sysex(copy.get(), static_cast<int>(bytes.size()));
    }

    void block()
    {
        // The buffers have exactly this many samples, possibly none. One time in twenty the limit
        // is 700, which mixes in longer blocks.
        const int frames = uniform(0, chance(5) ? 700 : 256);
        std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
        float* outputs[2] = {left.data(), right.data()};
        float* inputs[1] = {nullptr};
        engine_.process_audio(frames, inputs, outputs);
    }

    // Includes -1, 0 and one more than the limit. The request takes effect in a later block, so
    // messages may arrive in between.
    void polyphony() { engine_.polyphony = uniform(-1, engine_.voice_limit + 1); }

    // Both ends are included, and lo must not exceed hi.
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int percent) { return uniform(0, 99) < percent; }

private:
    VSTPlugin& engine_;
    // The fixed seed repeats the same sequence on each run with the same standard library, so a
    // failing step can be reproduced.
    std::mt19937 rng_{0x5eed};
    const std::vector<unsigned char> controllers_{1, 6, 38, 64, 96, 97, 100, 101, 120, 121, 123, 0, 127};

    unsigned char byte() { return static_cast<unsigned char>(uniform(0, 255)); }
    // The list must not be empty, or the range would run from 0 to -1.
    unsigned char pick(const std::vector<unsigned char>& from)
    {
        return from[static_cast<size_t>(uniform(0, static_cast<int>(from.size()) - 1))];
    }
    unsigned char status()
    {
        if (chance(15)) return byte();
        // Three note-ons to one note-off, so notes pile up and voices run out.
        static const std::vector<unsigned char> kinds{0x80, 0x90, 0x90, 0x90, 0xB0, 0xB0, 0xE0};
        const unsigned char kind = chance(85) ? pick(kinds) : static_cast<unsigned char>(byte() | 0x80);
        // Few channels, so that notes meet and voices get stolen.
        const int ch = chance(80) ? uniform(0, 2) : uniform(0, 15);
        return static_cast<unsigned char>((kind & 0xF0) | ch);
    }
    unsigned char data_byte(bool note)
    {
        if (chance(10)) return byte();
        // Nine neighbouring notes, so that note-offs often meet a sounding note and notes are
        // struck again.
        if (note && chance(70)) return static_cast<unsigned char>(uniform(58, 66));
        // Values at the edges of the data range and of the button's threshold.
        if (chance(10)) return pick({0, 63, 64, 126, 127});
        return static_cast<unsigned char>(uniform(0, 127));
    }
    // Half of the non-empty results start with 0xF0, so some get past a check of the first byte.
    std::vector<unsigned char> noise()
    {
        std::vector<unsigned char> bytes(static_cast<size_t>(uniform(0, 40)));
        for (auto& b : bytes) b = byte();
        if (!bytes.empty() && chance(50)) bytes[0] = 0xF0;
        return bytes;
    }
    // Builds a scale tuning message: a header, three channel bytes and then 12 values of one byte
    // or 12 of two, so 15 or 27 bytes follow the header. Both the framing bytes and the contents
    // vary, and some messages are damaged afterwards.
    std::vector<unsigned char> tuning_message()
    {
        const bool two_byte = chance(50);
        std::vector<unsigned char> bytes;
        const int framing = uniform(0, 2);  // none, F0 only, F0 and F7
        if (framing > 0) bytes.push_back(0xF0);
        bytes.insert(bytes.end(), {static_cast<unsigned char>(chance(50) ? 0x7E : 0x7F), byte(), 0x08,
                                   static_cast<unsigned char>(two_byte ? 0x09 : 0x08)});
        for (int n = 0; n < 3 + (two_byte ? 24 : 12); ++n) bytes.push_back(chance(80) ? data_byte(false) : byte());
        if (framing == 2) bytes.push_back(0xF7);
        // Cuts the message at any length down to nothing, hence the check for an empty one before
        // a byte is overwritten.
        if (chance(10)) bytes.resize(static_cast<size_t>(uniform(0, static_cast<int>(bytes.size()))));
        if (!bytes.empty() && chance(10))
            bytes[static_cast<size_t>(uniform(0, static_cast<int>(bytes.size()) - 1))] = byte();
        return bytes;
    }
};

TEST(RandomMidiTraffic, VoiceRecordStaysConsistent)
{
    VSTPlugin engine(8, 44100);
    engine.running = true;
    RandomTraffic traffic(engine);
    for (int step = 0; step < 40000; ++step) {
        // Of 100 steps, about 70 are short messages, 15 system exclusive ones, 14 blocks and 1 a
        // polyphony request.
        const int what = traffic.uniform(0, 99);
        if (what < 70)
            traffic.midi();
        else if (what < 85)
            traffic.sysex();
        else if (what < 99)
            traffic.block();
        else
            traffic.polyphony();
        // An empty string means a consistent record. Checking after each step, not just after
        // blocks, stops the run at the step that broke it.
        ASSERT_EQ(voice_record_faults(engine), "") << "step " << step;
    }
}

}  // namespace
