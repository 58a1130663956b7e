/*
 * Sends raw MIDI events to an engine without voices and checks which state they change. send()
 * passes each event straight to process_midi, and its effect is visible at once, with no audio
 * block in between. Controller 1 moves the generator's cell and the value kept for its channel but
 * not the host's port. Registered-parameter bytes are stored per channel. Where a message must
 * have no effect, an EngineState taken before it is compared with one taken after.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine.h"

// This plug-in's engine has no voices: controller 1 moves "Ctrl Value IN
// (Ctrl 1)" (port 0, range 0..127) and every voice message is inert.
namespace {

void send(VSTPlugin& engine, unsigned char status, unsigned char d1, unsigned char d2)
{
    // The event is four bytes whatever the message's own length; the last is padding, and d2 is
    // unused for two-byte messages such as program change.
    unsigned char event[4] = {status, d1, d2, 0};
    engine.process_midi(event, 4);
}

// Everything a MIDI message could change in an engine without voices.
struct EngineState {
    std::vector<float> ports, portvals, midivals, cells;
    std::vector<uint8_t> rpn_and_data_entry;
    bool display_changed;

    // Copies values and keeps no pointers, so a snapshot stays as it was while the engine moves
    // on.
    explicit EngineState(const VSTPlugin& engine)
    {
        const VSTUI& ui = *engine.ui[0];
        const int k = ui.port_count;
        ports.assign(engine.ports.get(), engine.ports + k);
        portvals.assign(engine.portvals.get(), engine.portvals + k);
        for (const float* channel_values : engine.midivals)
            midivals.insert(midivals.end(), channel_values, channel_values + k);
        // Boxes have a null value_ptr and are skipped.
        for (int j = 0; j < ui.elem_count; ++j)
            if (ui.elems[j].value_ptr) cells.push_back(*ui.elems[j].value_ptr);
        for (const uint8_t* table :
             {engine.midi_state.rpn_param_msb, engine.midi_state.rpn_param_lsb, engine.midi_state.data_entry_msb, engine.midi_state.data_entry_lsb})
            rpn_and_data_entry.insert(rpn_and_data_entry.end(), table, table + 16);
        display_changed = engine.display_changed;
    }
    bool operator==(const EngineState& other) const
    {
        return ports == other.ports && portvals == other.portvals && midivals == other.midivals &&
               cells == other.cells && rpn_and_data_entry == other.rpn_and_data_entry &&
               display_changed == other.display_changed;
    }
};

class ControllerOne : public ::testing::Test {
protected:
    VSTPlugin engine{0, 44100};
    // Refers into the engine's collector, so it must be declared after engine.
    const ui_elem_record_t& ctrl_value_in = engine.ui[0]->elems[engine.ctrls[0]];
};

TEST_F(ControllerOne, MapsItsValueOntoTheSliderRange)
{
    ASSERT_STREQ(ctrl_value_in.label, "Ctrl Value IN (Ctrl 1)");
    // A value v maps to v/128 of the range, so 64 gives 63.5. By that rule 127 would give only
    // about 126.008, so the top value is mapped to the maximum separately.
    const struct {
        unsigned char value;
        float expected;
    } cases[] = {
        {0, 0.0f},
        {64, 63.5f},
        {126, 126 * (1.0f / 128) * 127.0f},  // 125.015625: steps of 1/128 of the range
        {127, 127.0f},                       // the maximum exactly
    };
    for (const auto& c : cases) {
        send(engine, 0xB0, 1, c.value);
        EXPECT_EQ(*ctrl_value_in.value_ptr, c.expected) << int{c.value};
        EXPECT_EQ(engine.midivals[0][0], c.expected) << int{c.value};
    }
}

TEST_F(ControllerOne, ActsOnAnyChannelAndLeavesTheHostParameter)
{
    send(engine, 0xB9, 1, 64);
    EXPECT_EQ(*ctrl_value_in.value_ptr, 63.5f);
    EXPECT_EQ(engine.midivals[9][0], 63.5f);
    for (int ch = 0; ch < 16; ++ch) EXPECT_EQ(engine.midivals[ch][0], ch == 9 ? 63.5f : 60.0f) << ch;
    // ports and portvals still agree at 60, so the next block has nothing to push and does not
    // undo the controller's move.
    EXPECT_EQ(engine.ports[0], 60.0f);
    EXPECT_EQ(engine.portvals[0], 60.0f);
}

TEST_F(ControllerOne, ValueOrNumberAboveSevenBitsIsIgnored)
{
    // Such bytes are dropped, not clamped or masked: clamping 0x80 to 127 would move the cell to
    // its maximum, and masking it would move the cell to 0.
    const EngineState before(engine);
    send(engine, 0xB0, 1, 0x80);
    send(engine, 0xB0, 1, 0xFF);
    send(engine, 0xB0, 0x81, 64);  // 0x81's low 7 bits would be controller 1
    EXPECT_TRUE(EngineState(engine) == before);
}

TEST(MidiWithoutVoices, VoiceMessagesChangeNothing)
{
    VSTPlugin engine(0, 44100);
    const struct {
        const char* what;
        unsigned char status, d1, d2;
    } messages[] = {
        {"note-on", 0x90, 60, 100},   {"note-on velocity 0", 0x93, 60, 0},
        {"note-off", 0x80, 60, 64},   {"pitch bend down", 0xE0, 0x00, 0x00},
        {"pitch bend up", 0xE5, 0x7F, 0x7F}, {"all sound off", 0xB0, 120, 0},
        {"all notes off", 0xBF, 123, 0}, {"unmapped controller", 0xB0, 2, 99},
        {"aftertouch", 0xA0, 60, 99}, {"program change", 0xC0, 5, 0},
        {"channel pressure", 0xD0, 99, 0}, {"system message", 0xF0, 1, 64},
        {"data byte as status", 0x40, 1, 64},
    };
    for (const auto& m : messages) {
        // Taken afresh for each message, so a failure names the message that caused it and does
        // not carry over to the next.
        const EngineState before(engine);
        send(engine, m.status, m.d1, m.d2);
        EXPECT_TRUE(EngineState(engine) == before) << m.what;
    }
}

TEST(MidiWithoutVoices, RegisteredParameterBytesAreStillStored)
{
    VSTPlugin engine(0, 44100);
    const EngineState before(engine);
    // Controllers 101 and 100 select parameter 0, 2 on channel index 4. Then 6 and 38 store the
    // data bytes 76 and 5, and 96 (data increment) adds one to the first, giving 77.
    send(engine, 0xB4, 101, 0);
    send(engine, 0xB4, 100, 2);
    send(engine, 0xB4, 6, 76);
    send(engine, 0xB4, 38, 5);
    send(engine, 0xB4, 96, 0);
    EXPECT_EQ(engine.midi_state.rpn_param_msb[4], 0);
    EXPECT_EQ(engine.midi_state.rpn_param_lsb[4], 2);
    EXPECT_EQ(engine.midi_state.data_entry_msb[4], 77);
    EXPECT_EQ(engine.midi_state.data_entry_lsb[4], 5);

    // Controller 121 (reset all controllers) must also clear the selected parameter and both data
    // bytes, which brings the whole state back to the first snapshot.
    send(engine, 0xB4, 121, 0);
    EXPECT_TRUE(EngineState(engine) == before);
}

}  // namespace
