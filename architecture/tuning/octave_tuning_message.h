#pragma once

#include <cstdint>

// A MIDI Tuning Standard scale/octave tuning message (1-byte or 2-byte form,
// non-real-time or real-time), decoded.
struct OctaveTuningMessage {
    bool real_time;
    uint32_t channel_mask;  // bit c selects MIDI channel c (0 .. 15)
    float offsets[12];      // semitones, per pitch class from C
};

// Decodes a message given with or without its framing bytes 0xF0 .. 0xF7
// (a leading 0xF0 without the closing 0xF7 is accepted too). Reads no more
// than `size` bytes; false, and *out untouched, for anything else. The device
// ID is not examined and the tuning bytes are not range-checked.
bool decode_octave_tuning(const unsigned char* data, int size, OctaveTuningMessage* out);

// Whether data is one whole framed message, as a tuning file holds it.
bool is_framed_octave_tuning(const unsigned char* data, int size);
