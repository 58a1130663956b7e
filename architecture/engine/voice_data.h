#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include <boost/circular_buffer.hpp>

#include "calloc_array.h"

// An ordered set of voice indices 0 .. 127 that never allocates, so that a
// deferred note-off costs nothing on the audio thread.
class VoiceIndexSet {
public:
    static constexpr int capacity = 128;

    void insert(int voice) { members.set(static_cast<size_t>(voice)); }
    size_t count(int voice) const { return members.test(static_cast<size_t>(voice)) ? 1 : 0; }
    void erase(int voice) { members.reset(static_cast<size_t>(voice)); }
    void clear() { members.reset(); }
    bool empty() const { return members.none(); }
    size_t size() const { return members.count(); }
    bool operator==(const VoiceIndexSet& other) const { return members == other.members; }

    // Walks the members in ascending order.
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = int;
        using difference_type = std::ptrdiff_t;
        using pointer = const int*;
        using reference = int;

        iterator(const VoiceIndexSet* set, int at) : owner(set), voice(at) { skip_to_member(); }
        int operator*() const { return voice; }
        iterator& operator++()
        {
            ++voice;
            skip_to_member();
            return *this;
        }
        bool operator!=(const iterator& other) const { return voice != other.voice; }
        bool operator==(const iterator& other) const { return voice == other.voice; }

    private:
        void skip_to_member()
        {
            while (voice < capacity && !owner->members.test(static_cast<size_t>(voice))) ++voice;
        }
        const VoiceIndexSet* owner;
        int voice;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, capacity); }

private:
    std::bitset<capacity> members;
};

struct note_info_t {
    uint8_t ch;
    int8_t note;
};

// Bookkeeping of the polyphonic mode: which voice plays which note, the free
// and used voices, deferred note-offs and the per-channel pitch state.
// Built with every voice free, no note, no bend (range 2 semitones) and equal
// temperament.
class VoiceData {
public:
    float octave_tuning[16][12];  // semitones, per channel and pitch class
    int8_t note_voice[16][128];   // voice playing (channel, note), or -1
    int32_t n_free;
    int32_t n_used;
    boost::circular_buffer<int> free_queue;  // taken at the front, returned at the back
    boost::circular_buffer<int> used_queue;  // front: started longest ago
    calloc_array<note_info_t> note_info;     // per voice
    VoiceIndexSet pending_off;               // voices with a deferred note-off
    calloc_array<float> lastgate;            // per voice, gate at the end of the last block
    float pitch_bend[16];                    // semitones
    float bend_range[16];                    // semitones
    float coarse_tune[16];                   // semitones
    float fine_tune[16];                     // semitones
    float channel_tune[16];                  // coarse_tune + fine_tune

    explicit VoiceData(int voice_limit);
    VoiceData(const VoiceData&) = delete;
    VoiceData& operator=(const VoiceData&) = delete;

    // Voices 0 .. nvoices-1 free in ascending order; no voice used, no note
    // held, no note-off deferred.
    void reset_queues(int nvoices);

    // Frequency in Hz of `note` on channel `ch` with the channel's tuning,
    // octave tuning and bend.
    float voice_pitch(uint8_t ch, int8_t note) const;
};
