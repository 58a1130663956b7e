// CLAP 1.2 processing: the audio buffers and the block a host hands to
// clap_plugin.process, and what process answers.
#pragma once

#include "clap_events.h"

#ifdef __cplusplus
extern "C" {
#endif

// One port's channels; a host fills data32 or data64 (or both).
typedef struct clap_audio_buffer {
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;        // frames
    uint64_t constant_mask;  // bit c: channel c holds one value for the whole block
} clap_audio_buffer_t;

typedef int32_t clap_process_status;
enum {
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,
};

typedef struct clap_process {
    int64_t steady_time;  // frames since some start, -1 when unknown
    uint32_t frames_count;
    const clap_event_transport_t* transport;  // may be null
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
} clap_process_t;

#ifdef __cplusplus
}
#endif

#if CLAP_LAYOUT_64
static_assert(sizeof(clap_audio_buffer_t) == 32 && alignof(clap_audio_buffer_t) == 8, "clap_audio_buffer_t");
static_assert(offsetof(clap_audio_buffer_t, channel_count) == 16, "clap_audio_buffer_t.channel_count");
static_assert(offsetof(clap_audio_buffer_t, constant_mask) == 24, "clap_audio_buffer_t.constant_mask");

static_assert(sizeof(clap_process_t) == 64 && alignof(clap_process_t) == 8, "clap_process_t");
static_assert(offsetof(clap_process_t, frames_count) == 8, "clap_process_t.frames_count");
static_assert(offsetof(clap_process_t, transport) == 16, "clap_process_t.transport");
static_assert(offsetof(clap_process_t, audio_inputs) == 24, "clap_process_t.audio_inputs");
static_assert(offsetof(clap_process_t, audio_outputs) == 32, "clap_process_t.audio_outputs");
static_assert(offsetof(clap_process_t, audio_inputs_count) == 40, "clap_process_t.audio_inputs_count");
static_assert(offsetof(clap_process_t, in_events) == 48, "clap_process_t.in_events");
static_assert(offsetof(clap_process_t, out_events) == 56, "clap_process_t.out_events");
#endif
