// CLAP 1.2 "render": whether the host renders in real time or offline.
#pragma once

#include "clap_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

static const char CLAP_EXT_RENDER[] = "clap.render";

enum {
    CLAP_RENDER_REALTIME = 0,
    CLAP_RENDER_OFFLINE = 1,
};
typedef int32_t clap_plugin_render_mode;

typedef struct clap_plugin_render {
    // [main-thread]
    bool (*has_hard_realtime_requirement)(const clap_plugin_t* plugin);
    // [main-thread]
    bool (*set)(const clap_plugin_t* plugin, clap_plugin_render_mode mode);
} clap_plugin_render_t;

#ifdef __cplusplus
}
#endif

#if CLAP_LAYOUT_64
static_assert(sizeof(clap_plugin_render_t) == 16 && alignof(clap_plugin_render_t) == 8, "clap_plugin_render_t");
#endif
