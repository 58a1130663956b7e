#pragma once

#include <cstdint>
#include <set>

#include <boost/circular_buffer.hpp>

struct note_info_t {
    uint8_t ch;
    int8_t note;
};

// Bookkeeping of the polyphonic mode: which voice plays which note, the free
// and used voices, deferred note-offs and the per-channel pitch state.
// The engine fills the plain fields after construction.
class VoiceData {
public:
    float octave_tuning[16][12];  // semitones, per channel and pitch class
    int8_t note_voice[16][128];   // voice playing (channel, note), or -1
    int32_t n_free;
    int32_t n_used;
    boost::circular_buffer<int> free_queue;  // taken at the front, returned at the back
    boost::circular_buffer<int> used_queue;  // front: started longest ago
    note_info_t* note_info = nullptr;        // per voice, malloc'd by the engine
    std::set<int> pending_off;               // voices with a deferred note-off
    float* lastgate = nullptr;               // per voice, gate at the end of the last block
    float pitch_bend[16];                    // semitones
    float bend_range[16];                    // semitones
    float coarse_tune[16];                   // semitones
    float fine_tune[16];                     // semitones
    float channel_tune[16];                  // coarse_tune + fine_tune

    explicit VoiceData(int voice_limit) : free_queue(voice_limit), used_queue(voice_limit) {}
    VoiceData(const VoiceData&) = delete;
    VoiceData& operator=(const VoiceData&) = delete;

    // Frequency in Hz of `note` on channel `ch` with the channel's tuning,
    // octave tuning and bend.
    float voice_pitch(uint8_t ch, int8_t note) const;
};
