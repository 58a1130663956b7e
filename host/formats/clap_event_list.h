// The events a CLAP host hands over with a block (or with a flush): MIDI
// messages, system-exclusive dumps, notes and parameter values, all at one
// frame, in the order they were queued; and the list that takes the
// plug-in's own events, keeping the parameter values it reports.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "clap.h"

class ClapInputEvents {
public:
    ClapInputEvents();
    ClapInputEvents(const ClapInputEvents&) = delete;
    ClapInputEvents& operator=(const ClapInputEvents&) = delete;

    void param_value(clap_id id, void* cookie, double value);
    // A channel message of up to three bytes.
    void midi(const unsigned char* bytes, size_t size);
    // A whole F0 ... F7 message.
    void sysex(const std::vector<unsigned char>& bytes);
    // A note on or off (note id, port, channel and key as CLAP takes them).
    void note(uint16_t type, int16_t channel, int16_t key, double velocity);
    bool empty() const { return events_.empty(); }
    void clear();
    const clap_input_events_t* list() const { return &list_; }

private:
    union Event {
        clap_event_header_t header;
        clap_event_param_value_t param_value;
        clap_event_midi_t midi;
        clap_event_midi_sysex_t sysex;
        clap_event_note_t note;
    };
    Event& add(uint16_t type, uint32_t size);

    // [audio-thread] while processing, or [main-thread] in a flush while inactive
    static uint32_t size(const clap_input_events_t* list);
    // [audio-thread] while processing, or [main-thread] in a flush while
    // inactive; null past the end
    static const clap_event_header_t* get(const clap_input_events_t* list, uint32_t index);

    std::vector<Event> events_;
    // Each dump's bytes, valid until clear(); a vector keeps its bytes where
    // they are when the outer one grows.
    std::vector<std::vector<uint8_t>> dumps_;
    clap_input_events_t list_{};
};

class ClapOutputEvents {
public:
    ClapOutputEvents();
    ClapOutputEvents(const ClapOutputEvents&) = delete;
    ClapOutputEvents& operator=(const ClapOutputEvents&) = delete;

    // The parameters whose reported values are kept, named before the
    // plug-in runs so that keeping one allocates nothing.
    void keep(clap_id id) { reported_[id]; }
    const clap_output_events_t* list() const { return &list_; }
    // The last value the plug-in reported of a kept parameter, if any.
    std::optional<double> reported(clap_id id) const;

private:
    // [audio-thread] while processing, or [main-thread] in a flush while
    // inactive: takes every event, keeps the values of the kept parameters
    static bool try_push(const clap_output_events_t* list, const clap_event_header_t* event);

    std::map<clap_id, std::optional<double>> reported_;
    clap_output_events_t list_{};
};
