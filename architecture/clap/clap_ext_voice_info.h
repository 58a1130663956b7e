// CLAP 1.2 "voice-info": how many voices the plug-in has, for hosts that
// allocate note ids or show a voice count.
#pragma once

#include "clap_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

static const char CLAP_EXT_VOICE_INFO[] = "clap.voice-info";

enum {
    CLAP_VOICE_INFO_SUPPORTS_OVERLAPPING_NOTES = 1 << 0,
};

typedef struct clap_voice_info {
    uint32_t voice_count;     // voices in use now
    uint32_t voice_capacity;  // voices at most
    uint64_t flags;
} clap_voice_info_t;

typedef struct clap_plugin_voice_info {
    // [main-thread] while activated
    bool (*get)(const clap_plugin_t* plugin, clap_voice_info_t* info);
} clap_plugin_voice_info_t;

#ifdef __cplusplus
}
#endif

static_assert(sizeof(clap_voice_info_t) == 16 && alignof(clap_voice_info_t) == 8, "clap_voice_info_t");
#if CLAP_LAYOUT_64
static_assert(sizeof(clap_plugin_voice_info_t) == 8, "clap_plugin_voice_info_t");
#endif
