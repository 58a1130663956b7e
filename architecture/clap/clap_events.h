// CLAP 1.2 events: the header every event starts with, the core event
// space's event records and the lists a host hands over in process and
// flush. A reader walks events by header.size, never by its own sizeof.
#pragma once

#include "clap_basics.h"

#ifdef __cplusplus
extern "C" {
#endif

// Defines the records that carry notes, parameter changes, transport and MIDI between host and
// plug-in. Every record begins with a clap_event_header_t, so a header pointer also points at its
// whole record and one list can mix kinds. A reader asks the input list for its size, gets each
// header by index, checks space_id and then type, and only then casts to the matching record.
// Events going back take the same shape through try_push. The asserts at the end pin the 64-bit
// layout, because the two sides may come from different compilers.
typedef struct clap_event_header {
    uint32_t size;      // of the whole event, in bytes
    uint32_t time;      // frame from the block's start
    uint16_t space_id;  // CLAP_CORE_EVENT_SPACE_ID for the records below
    uint16_t type;
    uint32_t flags;
} clap_event_header_t;

// Type numbers mean something only within their space, so compare space_id with this before
// switching on type; another space may reuse the same numbers.
static const uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

enum clap_event_flags {
    CLAP_EVENT_IS_LIVE = 1 << 0,
    CLAP_EVENT_DONT_RECORD = 1 << 1,
};

// These values cross the binary boundary, so an existing one must keep its number. Note on, off,
// choke and end share one record, and so do gesture begin and end, which leaves type as the only
// way to tell them apart.
enum {
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12,
};

// Note on, off, choke and end. -1 in note_id, port_index, channel or key
// is a wildcard ("any").
typedef struct clap_event_note {
    clap_event_header_t header;
    // This and the next three fields are signed so that they can hold -1; test for that before
    // using one as an array index.
    int32_t note_id;
    int16_t port_index;
    int16_t channel;  // 0..15
    int16_t key;      // 0..127
    double velocity;  // 0..1
} clap_event_note_t;

enum {
    CLAP_NOTE_EXPRESSION_VOLUME = 0,
    CLAP_NOTE_EXPRESSION_PAN = 1,
    CLAP_NOTE_EXPRESSION_TUNING = 2,
    CLAP_NOTE_EXPRESSION_VIBRATO = 3,
    CLAP_NOTE_EXPRESSION_EXPRESSION = 4,
    CLAP_NOTE_EXPRESSION_BRIGHTNESS = 5,
    CLAP_NOTE_EXPRESSION_PRESSURE = 6,
};
typedef int32_t clap_note_expression;

typedef struct clap_event_note_expression {
    clap_event_header_t header;
    // This id pushes note_id to offset 20 and key to 28, unlike in clap_event_note, yet both
    // records are 40 bytes. Size therefore cannot tell them apart.
    clap_note_expression expression_id;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    // Its unit and range depend on expression_id, so read the id first.
    double value;
} clap_event_note_expression_t;

typedef struct clap_event_param_value {
    clap_event_header_t header;
    clap_id param_id;
    // When this is null, find the parameter by param_id instead.
    void* cookie;  // the plug-in's, from clap_param_info; may be null
    // With -1 here and in the next three fields the event addresses the parameter as a whole;
    // other values narrow it to matching notes.
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;  // plain value, in the parameter's own range
} clap_event_param_value_t;

typedef struct clap_event_param_mod {
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    // An offset on top of the parameter's value, not a replacement: value 0.5 with amount 0.2
    // plays as 0.7, and the stored value stays 0.5.
    double amount;
} clap_event_param_mod_t;

// Gesture begin and end.
typedef struct clap_event_param_gesture {
    clap_event_header_t header;
    clap_id param_id;
} clap_event_param_gesture_t;

// The HAS bits tell which fields of the transport record hold data, so test the bit before reading
// the field. A value of 18 (2 + 16) means playing, with a valid beats timeline.
enum clap_transport_flags {
    CLAP_TRANSPORT_HAS_TEMPO = 1 << 0,
    CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1 << 1,
    CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1 << 2,
    CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1 << 3,
    CLAP_TRANSPORT_IS_PLAYING = 1 << 4,
    CLAP_TRANSPORT_IS_RECORDING = 1 << 5,
    CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1 << 6,
    CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1 << 7,
};

typedef struct clap_event_transport {
    clap_event_header_t header;
    // Separate from header.flags, which holds clap_event_flags bits; mixing them up compiles
    // without complaint.
    uint32_t flags;  // clap_transport_flags
    // Fixed point: beat 1.5 is stored as 3221225472, so divide by CLAP_BEATTIME_FACTOR as a double
    // to keep the fraction.
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;      // beats per minute
    // Lets tempo ramp between transport events: 120 with an increment of 0.001 reaches 120.5 after
    // 500 frames.
    double tempo_inc;  // per frame
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
} clap_event_transport_t;

typedef struct clap_event_midi {
    clap_event_header_t header;
    uint16_t port_index;
    uint8_t data[3];
} clap_event_midi_t;

typedef struct clap_event_midi_sysex {
    clap_event_header_t header;
    uint16_t port_index;
    // The message bytes lie outside the record, so copying header.size bytes copies only this
    // pointer. To keep the message past the call, copy the buffer too.
    const uint8_t* buffer;  // the host's, valid during the call
    // Length of buffer in bytes, unlike header.size, which covers the record itself.
    uint32_t size;
} clap_event_midi_sysex_t;

typedef struct clap_event_midi2 {
    clap_event_header_t header;
    uint16_t port_index;
    uint32_t data[4];
} clap_event_midi2_t;

// The host's events, sorted by time.
typedef struct clap_input_events {
    // For the list's owner; the callbacks receive the list pointer and can reach their own state
    // through this.
    void* ctx;
    uint32_t (*size)(const struct clap_input_events* list);
    const clap_event_header_t* (*get)(const struct clap_input_events* list, uint32_t index);
} clap_input_events_t;

// Where the plug-in's events go; try_push copies the event.
typedef struct clap_output_events {
    void* ctx;
    // Set header.size to the full record size first, since only the header type is visible here.
    // False means the event was not taken.
    bool (*try_push)(const struct clap_output_events* list, const clap_event_header_t* event);
} clap_output_events_t;

#ifdef __cplusplus
}
#endif

#if CLAP_LAYOUT_64
static_assert(sizeof(clap_event_header_t) == 16 && alignof(clap_event_header_t) == 4, "clap_event_header_t");
static_assert(offsetof(clap_event_header_t, time) == 4, "clap_event_header_t.time");
static_assert(offsetof(clap_event_header_t, space_id) == 8, "clap_event_header_t.space_id");
static_assert(offsetof(clap_event_header_t, type) == 10, "clap_event_header_t.type");
static_assert(offsetof(clap_event_header_t, flags) == 12, "clap_event_header_t.flags");

static_assert(sizeof(clap_event_note_t) == 40 && alignof(clap_event_note_t) == 8, "clap_event_note_t");
static_assert(offsetof(clap_event_note_t, note_id) == 16, "clap_event_note_t.note_id");
static_assert(offsetof(clap_event_note_t, port_index) == 20, "clap_event_note_t.port_index");
static_assert(offsetof(clap_event_note_t, channel) == 22, "clap_event_note_t.channel");
static_assert(offsetof(clap_event_note_t, key) == 24, "clap_event_note_t.key");
static_assert(offsetof(clap_event_note_t, velocity) == 32, "clap_event_note_t.velocity");

static_assert(sizeof(clap_event_note_expression_t) == 40 && alignof(clap_event_note_expression_t) == 8,
              "clap_event_note_expression_t");
static_assert(offsetof(clap_event_note_expression_t, value) == 32, "clap_event_note_expression_t.value");

// The fields up to key end at byte 42; the double needs 8-byte alignment, so value lands at 48 and
// the record ends at 56.
static_assert(sizeof(clap_event_param_value_t) == 56 && alignof(clap_event_param_value_t) == 8,
              "clap_event_param_value_t");
static_assert(offsetof(clap_event_param_value_t, param_id) == 16, "clap_event_param_value_t.param_id");
static_assert(offsetof(clap_event_param_value_t, cookie) == 24, "clap_event_param_value_t.cookie");
static_assert(offsetof(clap_event_param_value_t, note_id) == 32, "clap_event_param_value_t.note_id");
static_assert(offsetof(clap_event_param_value_t, value) == 48, "clap_event_param_value_t.value");

static_assert(sizeof(clap_event_param_mod_t) == 56 && alignof(clap_event_param_mod_t) == 8, "clap_event_param_mod_t");
static_assert(offsetof(clap_event_param_mod_t, amount) == 48, "clap_event_param_mod_t.amount");

static_assert(sizeof(clap_event_param_gesture_t) == 20 && alignof(clap_event_param_gesture_t) == 4,
              "clap_event_param_gesture_t");

static_assert(sizeof(clap_event_transport_t) == 104 && alignof(clap_event_transport_t) == 8, "clap_event_transport_t");
static_assert(offsetof(clap_event_transport_t, song_pos_beats) == 24, "clap_event_transport_t.song_pos_beats");
static_assert(offsetof(clap_event_transport_t, tempo) == 40, "clap_event_transport_t.tempo");
static_assert(offsetof(clap_event_transport_t, bar_start) == 88, "clap_event_transport_t.bar_start");
static_assert(offsetof(clap_event_transport_t, tsig_num) == 100, "clap_event_transport_t.tsig_num");

static_assert(sizeof(clap_event_midi_t) == 24 && alignof(clap_event_midi_t) == 4, "clap_event_midi_t");
static_assert(offsetof(clap_event_midi_t, port_index) == 16, "clap_event_midi_t.port_index");
static_assert(offsetof(clap_event_midi_t, data) == 18, "clap_event_midi_t.data");

static_assert(sizeof(clap_event_midi_sysex_t) == 40 && alignof(clap_event_midi_sysex_t) == 8, "clap_event_midi_sysex_t");
static_assert(offsetof(clap_event_midi_sysex_t, buffer) == 24, "clap_event_midi_sysex_t.buffer");
static_assert(offsetof(clap_event_midi_sysex_t, size) == 32, "clap_event_midi_sysex_t.size");

// port_index ends at 18, two bytes of padding follow, and four 32-bit words from 20 end at 36.
static_assert(sizeof(clap_event_midi2_t) == 36 && alignof(clap_event_midi2_t) == 4, "clap_event_midi2_t");
static_assert(offsetof(clap_event_midi2_t, data) == 20, "clap_event_midi2_t.data");

static_assert(sizeof(clap_input_events_t) == 24 && alignof(clap_input_events_t) == 8, "clap_input_events_t");
static_assert(sizeof(clap_output_events_t) == 16 && alignof(clap_output_events_t) == 8, "clap_output_events_t");
#endif
