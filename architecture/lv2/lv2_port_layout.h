#pragma once

#include <cstdint>
#include <vector>

#include "instrument.h"

// The ports of the LV2 edition, in index order: one control port per
// generator control (in the instrument's order), with voices "polyphony" and
// "tuning", then the audio inputs, the audio outputs and, when MIDI reaches
// the plug-in, the MIDI input.
// The ports are fixed when the bundle is written, while the tuning files are
// found where it plays: "tuning" is always a port, a whole number from 0
// (equal temperament) that picks the tuning of that number, the last one
// beyond their count.
struct Lv2PortLayout {
    static constexpr float tuning_port_maximum = 127.0f;

    std::vector<ParameterInfo> control_ports;  // what each control port is
    uint32_t controls;
    int32_t tuning;  // the "tuning" port, -1 without voices
    uint32_t first_audio_input;
    uint32_t audio_inputs;
    uint32_t first_audio_output;
    uint32_t audio_outputs;
    bool has_midi_input;
    uint32_t midi_input;  // count when there is none
    uint32_t count;

    explicit Lv2PortLayout(const Instrument& instrument);
};
