// Tunings selected by a host reach the voice record on the audio thread, in
// the order they were made, before the notes of the next event batch.

#include <gtest/gtest.h>

#include <cmath>

#include "engine.h"
#include "instrument.h"
#include "tuning_home_environment.h"

namespace {

// Two non-real-time tunings (they retune no sounding voice), found through
// ORVEK_HOME when the first instance is made: 1 "ch0_up" raises channel 0
// by 30 cents, 2 "ch1_up" raises channel 1 by 20 cents.
const auto* const tunings = ::testing::AddGlobalTestEnvironment(new TuningHomeEnvironment(
    {{"ch0_up", octave_tuning_message(30, 1u << 0, false)}, {"ch1_up", octave_tuning_message(20, 1u << 1, false)}}));

constexpr int block = 64;

struct TuningSelection : ::testing::Test {
    Instrument instrument{44100};
    int tuning = -1;
    float left[block], right[block];
    float* outputs[2] = {left, right};

    void SetUp() override
    {
        tuning = instrument.parameter_count() - 1;
        ASSERT_EQ(instrument.parameter(tuning).name, "tuning");
        ASSERT_EQ(instrument.parameter(tuning).max, 2.0f);
        instrument.activate(44100, block);
        instrument.process(block, nullptr, outputs);
    }
    void note_on(unsigned char channel, unsigned char note)
    {
        const unsigned char bytes[3] = {static_cast<unsigned char>(0x90 | channel), note, 100};
        const BlockEvent message = BlockEvent::midi_message(0, bytes, 3);
        instrument.process(0, nullptr, nullptr, &message, 1);
    }
    // The pitch the voice playing (channel, note) was given, in Hz.
    float pitch_of(unsigned char channel, unsigned char note) const
    {
        const VSTPlugin& engine = instrument.engine_state();
        const int voice = engine.vd->note_voice[channel][note];
        EXPECT_GE(voice, 0);
        return voice < 0 ? 0.0f : *engine.ui[voice]->elems[engine.freq_elem].value_ptr;
    }
};

const float a440_up_30_cents = static_cast<float>(440.0 * std::exp2(0.3 / 12));
const float a440_up_20_cents = static_cast<float>(440.0 * std::exp2(0.2 / 12));

TEST_F(TuningSelection, ReachesANoteOfTheSameCycle)
{
    ASSERT_TRUE(instrument.set_from_text(tuning, "1"));
    note_on(0, 69);
    EXPECT_FLOAT_EQ(pitch_of(0, 69), a440_up_30_cents);
    EXPECT_TRUE(instrument.process(block, nullptr, outputs));  // the host re-reads "tuning"
}

TEST_F(TuningSelection, SeveralBetweenTwoBlocksApplyInOrder)
{
    instrument.set_from_text(tuning, "1");
    instrument.set_normalised(tuning, 1.0f);  // "ch1_up"; channel 0 keeps "ch0_up"
    note_on(0, 69);
    note_on(1, 69);
    EXPECT_FLOAT_EQ(pitch_of(0, 69), a440_up_30_cents);
    EXPECT_FLOAT_EQ(pitch_of(1, 69), a440_up_20_cents);
}

TEST_F(TuningSelection, MoreThanTheQueueHoldsLeavesTheLastSelectionApplied)
{
    for (int i = 0; i < 1000; ++i) instrument.set_from_text(tuning, i % 2 == 0 ? "1" : "0");
    instrument.set_from_text(tuning, "2");
    instrument.process(block, nullptr, outputs);
    note_on(1, 69);
    EXPECT_FLOAT_EQ(pitch_of(1, 69), a440_up_20_cents);
    char display[33];
    instrument.display(tuning, display, sizeof display);
    EXPECT_STREQ(display, "2 ch1_up");
}

}  // namespace
