// CLAP 1.2 "state": the plug-in's state saved to and loaded from a host's
// stream, and the host's side for marking a session changed.
#pragma once

#include "clap_plugin.h"
#include "clap_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

static const char CLAP_EXT_STATE[] = "clap.state";

typedef struct clap_plugin_state {
    // [main-thread]
    bool (*save)(const clap_plugin_t* plugin, const clap_ostream_t* stream);
    // [main-thread] false, and the plug-in as it was, for bytes it cannot read
    bool (*load)(const clap_plugin_t* plugin, const clap_istream_t* stream);
} clap_plugin_state_t;

typedef struct clap_host_state {
    // [main-thread]
    void (*mark_dirty)(const clap_host_t* host);
} clap_host_state_t;

#ifdef __cplusplus
}
#endif

#if CLAP_LAYOUT_64
static_assert(sizeof(clap_plugin_state_t) == 16 && alignof(clap_plugin_state_t) == 8, "clap_plugin_state_t");
static_assert(sizeof(clap_host_state_t) == 8 && alignof(clap_host_state_t) == 8, "clap_host_state_t");
#endif
