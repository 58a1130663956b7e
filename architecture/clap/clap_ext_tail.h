// CLAP 1.2 "tail": the frames of output the plug-in goes on giving after
// its input falls silent.
#pragma once

#include "clap_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

static const char CLAP_EXT_TAIL[] = "clap.tail";

typedef struct clap_plugin_tail {
    // [any-thread] the main or the audio thread; UINT32_MAX for an endless tail
    uint32_t (*get)(const clap_plugin_t* plugin);
} clap_plugin_tail_t;

#ifdef __cplusplus
}
#endif

#if CLAP_LAYOUT_64
static_assert(sizeof(clap_plugin_tail_t) == 8 && alignof(clap_plugin_tail_t) == 8, "clap_plugin_tail_t");
#endif
