// CLAP 1.2 "note-ports": the plug-in's note inputs and outputs and the
// event dialects each speaks, and the host's side.
#pragma once

#include "clap_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

static const char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";

enum clap_note_dialect {
    CLAP_NOTE_DIALECT_CLAP = 1 << 0,
    CLAP_NOTE_DIALECT_MIDI = 1 << 1,
    CLAP_NOTE_DIALECT_MIDI_MPE = 1 << 2,
    CLAP_NOTE_DIALECT_MIDI2 = 1 << 3,
};

typedef struct clap_note_port_info {
    clap_id id;
    uint32_t supported_dialects;  // clap_note_dialect bits
    uint32_t preferred_dialect;   // one of them
    char name[CLAP_NAME_SIZE];
} clap_note_port_info_t;

typedef struct clap_plugin_note_ports {
    // [main-thread]
    uint32_t (*count)(const clap_plugin_t* plugin, bool is_input);
    // [main-thread] false for an index out of range
    bool (*get)(const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_note_port_info_t* info);
} clap_plugin_note_ports_t;

enum {
    CLAP_NOTE_PORTS_RESCAN_ALL = 1 << 0,
    CLAP_NOTE_PORTS_RESCAN_NAMES = 1 << 1,
};

typedef struct clap_host_note_ports {
    // [main-thread]
    uint32_t (*supported_dialects)(const clap_host_t* host);
    // [main-thread]
    void (*rescan)(const clap_host_t* host, uint32_t flags);
} clap_host_note_ports_t;

#ifdef __cplusplus
}
#endif

static_assert(sizeof(clap_note_port_info_t) == 268 && alignof(clap_note_port_info_t) == 4, "clap_note_port_info_t");
static_assert(offsetof(clap_note_port_info_t, supported_dialects) == 4, "clap_note_port_info_t.supported_dialects");
static_assert(offsetof(clap_note_port_info_t, name) == 12, "clap_note_port_info_t.name");
#if CLAP_LAYOUT_64
static_assert(sizeof(clap_plugin_note_ports_t) == 16 && alignof(clap_plugin_note_ports_t) == 8,
              "clap_plugin_note_ports_t");
static_assert(sizeof(clap_host_note_ports_t) == 16, "clap_host_note_ports_t");
#endif
