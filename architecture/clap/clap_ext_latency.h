// CLAP 1.2 "latency": the frames the plug-in delays its output by, and the
// host's side for announcing a change.
#pragma once

#include "clap_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

static const char CLAP_EXT_LATENCY[] = "clap.latency";

typedef struct clap_plugin_latency {
    // [main-thread]
    uint32_t (*get)(const clap_plugin_t* plugin);
} clap_plugin_latency_t;

typedef struct clap_host_latency {
    // [main-thread]
    void (*changed)(const clap_host_t* host);
} clap_host_latency_t;

#ifdef __cplusplus
}
#endif

#if CLAP_LAYOUT_64
static_assert(sizeof(clap_plugin_latency_t) == 8 && alignof(clap_plugin_latency_t) == 8, "clap_plugin_latency_t");
static_assert(sizeof(clap_host_latency_t) == 8, "clap_host_latency_t");
#endif
