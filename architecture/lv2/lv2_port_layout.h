#pragma once

#include <cstdint>

class Instrument;

// The ports of the LV2 edition, in index order: one control port per
// instrument parameter (in the instrument's order), the audio inputs, the
// audio outputs, then the MIDI input.
struct Lv2PortLayout {
    uint32_t controls;
    uint32_t first_audio_input;
    uint32_t audio_inputs;
    uint32_t first_audio_output;
    uint32_t audio_outputs;
    uint32_t midi_input;
    uint32_t count;

    explicit Lv2PortLayout(const Instrument& instrument);
};

// The plug-in's URI, from the generator's name; stable across versions.
const char* lv2_plugin_uri();
