/*
 * Pins the state of a newly built engine: its port order, labels, initial values and units, and
 * the fields that stay empty without voices. The ctrls table leads from a port number to an
 * element record, whose value_ptr leads to the cell inside the generator. The block and MIDI tests
 * address ports by bare number and rely on these initial values, so a change in the layout affects
 * them too.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine.h"

namespace {

TEST(EngineConstruction, ThisPluginHasSixteenPortsInLayoutOrder)
{
    VSTPlugin engine(0, 44100);
    const char* labels[] = {"Ctrl Value IN (Ctrl 1)",
                            "FreqNotch",
                            "Gain",
                            "Harhdness",
                            "High Pass Freq",
                            "High Pass Keyboard Tracking",
                            "High Pass Q",
                            "Low Pass Freq",
                            "Low Pass Keyboard Tracking",
                            "Low Pass Q",
                            "Q",
                            "Torque",
                            "freq",
                            "gate",
                            "index",
                            "ratio"};
    // Indexed by port, in step with labels.
    const float inits[] = {60, 1000, 0.17f, 0.5f, 0.135f, 0.09f, 4.88f, 0.49f, 0.09f, 5.61f, 2, 0.333f, 200, 0,
                           36.46f, 1.03f};

    const VSTUI& ui = *engine.ui[0];
    ASSERT_EQ(ui.port_count, 16);
    // Without voices each control has a port, so the two extra elements are the opening and
    // closing of a box.
    EXPECT_EQ(ui.elem_count, 18);
    EXPECT_EQ(engine.n_inctrls, 16);
    EXPECT_EQ(engine.n_outctrls, 0);
    for (int p = 0; p < 16; ++p) {
        const ui_elem_record_t& e = ui.elems[engine.ctrls[p]];
        EXPECT_EQ(e.port, p);
        EXPECT_STREQ(e.label, labels[p]);
        EXPECT_EQ(engine.inctrls[p], engine.ctrls[p]);
        // The port, the last pushed value and the channel values start out equal, so a first block
        // finds nothing to push.
        EXPECT_EQ(engine.ports[p], inits[p]) << labels[p];
        EXPECT_EQ(engine.portvals[p], inits[p]) << labels[p];
        for (float* channel_values : engine.midivals) EXPECT_EQ(channel_values[p], inits[p]);
        if (p == 2)
            EXPECT_STREQ(engine.units[p], "lin");
        else
            EXPECT_EQ(engine.units[p], nullptr) << labels[p];
    }
}

TEST(EngineConstruction, ThisPluginRunsOneInstanceWithoutVoices)
{
    VSTPlugin engine(0, 44100);
    EXPECT_EQ(engine.n_instances, 1);
    EXPECT_EQ(engine.nvoices, 0);
    EXPECT_EQ(engine.polyphony, 0);
    EXPECT_EQ(engine.vd, nullptr);
    EXPECT_EQ(engine.outbuf, nullptr);
    EXPECT_EQ(engine.inbuf, nullptr);
    EXPECT_EQ(engine.outbuf_len, 0u);
    // -1 means no element is set aside for voices; "freq" and "gate" are ordinary ports here, 12
    // and 13.
    EXPECT_EQ(engine.freq_elem, -1);
    EXPECT_EQ(engine.gate_elem, -1);
    EXPECT_FALSE(engine.running);
    EXPECT_EQ(engine.dsp[0]->getSampleRate(), 44100);
    ASSERT_EQ(engine.cc_map.size(), 1u);
    EXPECT_EQ(engine.cc_map.at(1), 0);
    for (int ch = 0; ch < 16; ++ch) {
        // 127 in both bytes is MIDI's null parameter number: nothing is selected until a
        // controller selects it.
        EXPECT_EQ(engine.midi_state.rpn_param_msb[ch], 127);
        EXPECT_EQ(engine.midi_state.rpn_param_lsb[ch], 127);
        EXPECT_EQ(engine.midi_state.data_entry_msb[ch], 0);
    }
    EXPECT_EQ(VSTPlugin::numControls(), 16);
    EXPECT_EQ(VSTPlugin::mts, nullptr);  // no tuning directory read without voices
}

TEST(EngineConstruction, CellsOfEachInstanceAreReachedThroughItsCollector)
{
    VSTPlugin engine(0, 48000);
    const ui_elem_record_t& gain = engine.ui[0]->elems[engine.ctrls[2]];
    *gain.value_ptr = 4.0f;
    EXPECT_EQ(*gain.value_ptr, 4.0f);
    // The reset acts on the generator's own fields, so seeing 0.17 again through value_ptr shows
    // that it points into the generator and not at a copy.
    engine.dsp[0]->instanceResetUserInterface();
    EXPECT_EQ(*gain.value_ptr, 0.17f);
}

}  // namespace
