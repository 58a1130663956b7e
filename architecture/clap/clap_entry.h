// CLAP 1.2 entry: the one data symbol a .clap file exports and the plug-in
// factory it hands out.
#pragma once

#include "clap_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// The name a host looks the entry up by (dlsym).
static const char CLAP_ENTRY_SYMBOL[] = "clap_entry";

typedef struct clap_plugin_entry {
    clap_version_t clap_version;
    // [main-thread] once, before anything else; plugin_path is the file's
    bool (*init)(const char* plugin_path);
    // [main-thread] once, after everything else
    void (*deinit)(void);
    // [any-thread] null for an unknown id
    const void* (*get_factory)(const char* factory_id);
} clap_plugin_entry_t;

static const char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

typedef struct clap_plugin_factory {
    // [any-thread]
    uint32_t (*get_plugin_count)(const struct clap_plugin_factory* factory);
    // [any-thread] null for an index out of range
    const clap_plugin_descriptor_t* (*get_plugin_descriptor)(const struct clap_plugin_factory* factory,
                                                             uint32_t index);
    // [main-thread] null for an unknown id; the plug-in must not call the
    // host before its init
    const clap_plugin_t* (*create_plugin)(const struct clap_plugin_factory* factory, const clap_host_t* host,
                                          const char* plugin_id);
} clap_plugin_factory_t;

#ifdef __cplusplus
}
#endif

#if CLAP_LAYOUT_64
static_assert(sizeof(clap_plugin_entry_t) == 40 && alignof(clap_plugin_entry_t) == 8, "clap_plugin_entry_t");
static_assert(offsetof(clap_plugin_entry_t, init) == 16, "clap_plugin_entry_t.init");
static_assert(offsetof(clap_plugin_entry_t, deinit) == 24, "clap_plugin_entry_t.deinit");
static_assert(offsetof(clap_plugin_entry_t, get_factory) == 32, "clap_plugin_entry_t.get_factory");
static_assert(sizeof(clap_plugin_factory_t) == 24 && alignof(clap_plugin_factory_t) == 8, "clap_plugin_factory_t");
#endif
