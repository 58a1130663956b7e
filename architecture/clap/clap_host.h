// CLAP 1.2 host: what a host hands to create_plugin. A plug-in may ask for
// host extensions from init on, and must work when every answer is null.
#pragma once

#include "clap_basics.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct clap_host {
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // [any-thread] null for an extension the host does not offer
    const void* (*get_extension)(const struct clap_host* host, const char* extension_id);
    // [any-thread]
    void (*request_restart)(const struct clap_host* host);
    void (*request_process)(const struct clap_host* host);
    // Asks for clap_plugin.on_main_thread.
    void (*request_callback)(const struct clap_host* host);
} clap_host_t;

#ifdef __cplusplus
}
#endif

#if CLAP_LAYOUT_64
static_assert(sizeof(clap_host_t) == 88 && alignof(clap_host_t) == 8, "clap_host_t");
static_assert(offsetof(clap_host_t, get_extension) == 56, "clap_host_t.get_extension");
static_assert(offsetof(clap_host_t, request_callback) == 80, "clap_host_t.request_callback");
#endif
