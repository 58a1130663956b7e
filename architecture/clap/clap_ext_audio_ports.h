// CLAP 1.2 "audio-ports": the plug-in's audio inputs and outputs, and the
// host's side for announcing a change of them.
#pragma once

#include "clap_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// Lets a host list the plug-in's audio ports and lets the plug-in report that they changed. The
// host calls count for one direction, then get for each index below it, and get fills a
// caller-owned clap_audio_port_info_t. Inputs and outputs are indexed separately, selected by
// is_input. After a change the plug-in calls the host's rescan with bits saying what differs.
static const char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
static const char CLAP_PORT_MONO[] = "mono";
static const char CLAP_PORT_STEREO[] = "stereo";

enum {
    CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3,
};

typedef struct clap_audio_port_info {
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;   // CLAP_PORT_MONO, CLAP_PORT_STEREO, or null
    // For an input this names an output's id, and the reverse; it is an id, not an index.
    clap_id in_place_pair;   // the port of the other direction sharing its buffers, or CLAP_INVALID_ID
} clap_audio_port_info_t;

typedef struct clap_plugin_audio_ports {
    // [main-thread]
    uint32_t (*count)(const clap_plugin_t* plugin, bool is_input);
    // [main-thread] false for an index out of range
    bool (*get)(const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info);
} clap_plugin_audio_ports_t;

// Bits combine in one rescan call: new names and new channel counts together give 1 + 4 = 5.
enum {
    CLAP_AUDIO_PORTS_RESCAN_NAMES = 1 << 0,
    CLAP_AUDIO_PORTS_RESCAN_FLAGS = 1 << 1,
    CLAP_AUDIO_PORTS_RESCAN_CHANNEL_COUNT = 1 << 2,
    CLAP_AUDIO_PORTS_RESCAN_PORT_TYPE = 1 << 3,
    CLAP_AUDIO_PORTS_RESCAN_IN_PLACE_PAIR = 1 << 4,
    CLAP_AUDIO_PORTS_RESCAN_LIST = 1 << 5,
};

typedef struct clap_host_audio_ports {
    // [main-thread]
    bool (*is_rescan_flag_supported)(const clap_host_t* host, uint32_t flag);
    // [main-thread]
    void (*rescan)(const clap_host_t* host, uint32_t flags);
} clap_host_audio_ports_t;

#ifdef __cplusplus
}
#endif

#if CLAP_LAYOUT_64
// name ends at 260 and channel_count at 268; four bytes of padding align port_type to 272, and
// four more after in_place_pair round the size to 288.
static_assert(sizeof(clap_audio_port_info_t) == 288 && alignof(clap_audio_port_info_t) == 8, "clap_audio_port_info_t");
static_assert(offsetof(clap_audio_port_info_t, name) == 4, "clap_audio_port_info_t.name");
static_assert(offsetof(clap_audio_port_info_t, flags) == 260, "clap_audio_port_info_t.flags");
static_assert(offsetof(clap_audio_port_info_t, channel_count) == 264, "clap_audio_port_info_t.channel_count");
static_assert(offsetof(clap_audio_port_info_t, port_type) == 272, "clap_audio_port_info_t.port_type");
static_assert(offsetof(clap_audio_port_info_t, in_place_pair) == 280, "clap_audio_port_info_t.in_place_pair");
static_assert(sizeof(clap_plugin_audio_ports_t) == 16 && alignof(clap_plugin_audio_ports_t) == 8,
              "clap_plugin_audio_ports_t");
static_assert(sizeof(clap_host_audio_ports_t) == 16, "clap_host_audio_ports_t");
#endif
