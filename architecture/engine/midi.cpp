/*
 * Interprets one short MIDI message at a time. Notes go to voice allocation; pitch bend and the
 * tuning parameters change per-channel values in the voice data and then call update_voices.
 * Controllers edit the parameter state, silence a channel or move a mapped control. Only the data
 * entry, increment and decrement cases break out of the controller switch to reach the parameter
 * code at the end; the others return inside it.
 */
#include "engine.h"

namespace {

constexpr unsigned char status_note_off = 0x80;
constexpr unsigned char status_note_on = 0x90;
constexpr unsigned char status_control_change = 0xB0;
constexpr unsigned char status_pitch_bend = 0xE0;

constexpr uint8_t cc_data_entry_msb = 6;
constexpr uint8_t cc_data_entry_lsb = 38;
constexpr uint8_t cc_data_increment = 96;
constexpr uint8_t cc_data_decrement = 97;
constexpr uint8_t cc_rpn_lsb = 100;
constexpr uint8_t cc_rpn_msb = 101;
constexpr uint8_t cc_all_sound_off = 120;
constexpr uint8_t cc_reset_all_controllers = 121;
constexpr uint8_t cc_all_notes_off = 123;

constexpr uint8_t rpn_bend_range = 0;
constexpr uint8_t rpn_fine_tuning = 1;
constexpr uint8_t rpn_coarse_tuning = 2;

// A data byte of 128 or more is not MIDI data; a note number that large
// would index note_voice out of range.
bool is_data(unsigned char byte) { return byte < 0x80; }

// 14-bit value from its two 7-bit halves, centred on 0x2000.
int centred_14bit(unsigned msb, unsigned lsb) { return static_cast<int>((msb << 7) | lsb) - 8192; }

}  // namespace

// [audio-thread] while processing; reads data[0..2] only
void VSTPlugin::process_midi(const unsigned char* data, int)
{
    // The high half of the first byte is the message type and the low half the channel: 0x93 is a
    // note on for channel 3.
    const unsigned char status = data[0] & 0xF0;
    const uint8_t ch = data[0] & 0x0F;

    switch (status) {
    case status_note_off:
        if (!is_data(data[1]) || !is_data(data[2])) return;
        if (voice_limit >= 1) dealloc_voice(ch, static_cast<int8_t>(data[1]), static_cast<int8_t>(data[2]));
        return;

    case status_note_on:
        if (!is_data(data[1]) || !is_data(data[2])) return;
        if (voice_limit < 1) return;
        // In MIDI, a note on with velocity 0 means note off.
        if (data[2] != 0)
            alloc_voice(ch, static_cast<int8_t>(data[1]), static_cast<int8_t>(data[2]));
        else
            dealloc_voice(ch, static_cast<int8_t>(data[1]), 0);
        return;

    case status_pitch_bend: {
        if (!is_data(data[1]) || !is_data(data[2])) return;
        if (voice_limit < 1) return;
        // The low 7 bits arrive first, so data[2] is the upper half. Bytes 0 and 64 give 8192 -
        // 8192 = 0, the wheel at rest.
        const int bend = centred_14bit(data[2], data[1]);
        // With a range of 2, the lowest wheel position gives exactly -2, while the highest gives 2
        // * 8191 / 8192, just under 2.
        vd->pitch_bend[ch] = (vd->bend_range[ch] * (1.0f / 8192)) * static_cast<float>(bend);
        update_voices(ch);
        return;
    }

    case status_control_change:
        break;

    default:
        return;
    }

    if (!is_data(data[1]) || !is_data(data[2])) return;
    const uint8_t controller = data[1];
    const uint8_t value = data[2];
    // These are references, so the switch edits the stored channel state and the code after it
    // reads the updated bytes.
    uint8_t& parameter_msb = midi_state.rpn_param_msb[ch];
    uint8_t& parameter_lsb = midi_state.rpn_param_lsb[ch];
    uint8_t& entry_msb = midi_state.data_entry_msb[ch];
    uint8_t& entry_lsb = midi_state.data_entry_lsb[ch];
    const bool coarse_selected = parameter_msb == 0 && parameter_lsb == rpn_coarse_tuning;

    switch (controller) {
    case cc_data_entry_msb:
        entry_msb = value;
        break;
    case cc_data_entry_lsb:
        entry_lsb = value;
        break;
    case cc_data_increment:
        // Coarse tuning steps whole semitones; everything else steps the LSB.
        if (coarse_selected) {
            // Steps stop at 0 and 127 so that the entry stays a 7-bit value; the LSB does not
            // carry into the MSB.
            if (entry_msb <= 126) ++entry_msb;
        } else if (entry_lsb <= 126) {
            ++entry_lsb;
        }
        break;
    case cc_data_decrement:
        if (coarse_selected) {
            if (entry_msb != 0) --entry_msb;
        } else if (entry_lsb != 0) {
            --entry_lsb;
        }
        break;
    case cc_rpn_lsb:
        // Selecting a parameter applies nothing by itself; a value takes effect only with a later
        // data entry, increment or decrement.
        parameter_lsb = value;
        return;
    case cc_rpn_msb:
        parameter_msb = value;
        return;
    case cc_all_sound_off:
    case cc_all_notes_off:
        if (voice_limit >= 1) all_notes_off(ch);
        return;
    case cc_reset_all_controllers:
        midi_state.reset(ch);
        return;
    default: {
        // Controllers with a case above never get here, so a generator's mapping for one of them
        // has no effect. The map gives an input ordinal, which inctrls turns into an element
        // index.
        const auto mapping = cc_map.find(controller);
        if (mapping == cc_map.end()) return;
        const int32_t j = inctrls[mapping->second];
        const ui_elem_record_t& e = ui[0]->elems[j];
        float x;
        // Switches turn on from 64. Other controls scale over their range: from 0 to 10, value 64
        // gives 5 and 126 about 9.84.
        if (e.kind == ui_button || e.kind == ui_check_button)
            x = value > 63 ? 1.0f : 0.0f;
        else if (value == 127)
            x = e.max;  // exactly, not min + 127/128 of the range
        else
            x = e.min + (static_cast<float>(value) * (1.0f / 128)) * (e.max - e.min);
        // Stored for the sending channel only; ports, the value set by the host, is left alone.
        midivals[ch][e.port] = x;
        if (voice_limit < 1) {
            *e.value_ptr = x;
        } else {
            // Free voices take the value from midivals when they start.
            for (const int i : vd->used_queue)
                if (vd->note_info[i].ch == ch) set_voice_control(i, j, x);
        }
        return;
    }
    }

    // After data entry, increment or decrement: apply the selected parameter.
    if (voice_limit < 1 || parameter_msb != 0) return;
    // After a reset the parameter MSB is 127, so data entry does nothing until a parameter with
    // MSB 0 is selected.
    switch (parameter_lsb) {
    // The MSB counts semitones and the LSB hundredths: 2 and 50 give a range of 2.5.
    case rpn_bend_range:
        // Takes effect with the next bend message.
        vd->bend_range[ch] = static_cast<float>(entry_msb + entry_lsb * 0.01);
        return;
    case rpn_fine_tuning:
        // Spans -1 to just under +1 semitone: bytes 64 and 0 give 0, and 96 and 0 give 4096 / 8192
        // = 0.5.
        vd->fine_tune[ch] =
            static_cast<float>(centred_14bit(entry_msb, entry_lsb)) * (1.0f / 8192);
        break;
    case rpn_coarse_tuning:
        // Centred on 64 and taken from the MSB alone: 52 gives -12 semitones.
        vd->coarse_tune[ch] = static_cast<float>(entry_msb - 64);
        break;
    default:
        return;
    }
    // Fine and coarse are kept apart so that changing one preserves the other: 0.5 and -12 add up
    // to -11.5.
    vd->channel_tune[ch] = vd->fine_tune[ch] + vd->coarse_tune[ch];
    update_voices(ch);
}
