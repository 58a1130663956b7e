// CLAP 1.2 plug-in: its descriptor, the feature words a descriptor lists and
// the instance a host drives.
#pragma once

#include "clap_host.h"
#include "clap_process.h"

#ifdef __cplusplus
extern "C" {
#endif

// Describes a plug-in and the function table through which a host runs one instance of it. The
// host reads the descriptor, creates the instance and calls init, then activate with the sample
// rate and frame limits, then start_processing, and process for each block. Shutdown runs in
// reverse: stop_processing, deactivate, destroy. Main-thread and audio-thread calls interleave
// along this path, so each function's thread and state note is part of the contract.
typedef struct clap_plugin_descriptor {
    clap_version_t clap_version;
    const char* id;  // reverse-domain, stable across versions
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features;  // null-terminated
} clap_plugin_descriptor_t;

// Hosts match these words by their text, so the spelling is the interface. A descriptor's features
// array points at such strings and ends with a null pointer; without it a reader runs past the
// end.
static const char CLAP_PLUGIN_FEATURE_INSTRUMENT[] = "instrument";
static const char CLAP_PLUGIN_FEATURE_AUDIO_EFFECT[] = "audio-effect";
static const char CLAP_PLUGIN_FEATURE_NOTE_EFFECT[] = "note-effect";
static const char CLAP_PLUGIN_FEATURE_ANALYZER[] = "analyzer";
static const char CLAP_PLUGIN_FEATURE_SYNTHESIZER[] = "synthesizer";
static const char CLAP_PLUGIN_FEATURE_SAMPLER[] = "sampler";
static const char CLAP_PLUGIN_FEATURE_DRUM[] = "drum";
static const char CLAP_PLUGIN_FEATURE_FILTER[] = "filter";
static const char CLAP_PLUGIN_FEATURE_DISTORTION[] = "distortion";
static const char CLAP_PLUGIN_FEATURE_EQUALIZER[] = "equalizer";
static const char CLAP_PLUGIN_FEATURE_COMPRESSOR[] = "compressor";
static const char CLAP_PLUGIN_FEATURE_MONO[] = "mono";
static const char CLAP_PLUGIN_FEATURE_STEREO[] = "stereo";
static const char CLAP_PLUGIN_FEATURE_SURROUND[] = "surround";
static const char CLAP_PLUGIN_FEATURE_AMBISONIC[] = "ambisonic";

typedef struct clap_plugin {
    const clap_plugin_descriptor_t* desc;
    // Every callback gets only the clap_plugin pointer, so this is how an implementation finds its
    // instance without globals.
    void* plugin_data;  // the plug-in's own
    // [main-thread] may call the host
    bool (*init)(const struct clap_plugin* plugin);
    // [main-thread] deactivated first
    void (*destroy)(const struct clap_plugin* plugin);
    // [main-thread] while deactivated
    bool (*activate)(const struct clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                     uint32_t max_frames_count);
    // [main-thread] while activated
    void (*deactivate)(const struct clap_plugin* plugin);
    // [audio-thread] while activated and not processing
    bool (*start_processing)(const struct clap_plugin* plugin);
    // [audio-thread] while processing
    void (*stop_processing)(const struct clap_plugin* plugin);
    // [audio-thread] while activated
    void (*reset)(const struct clap_plugin* plugin);
    // [audio-thread] while processing
    clap_process_status (*process)(const struct clap_plugin* plugin, const clap_process_t* process);
    // [any-thread] null for an unknown id
    const void* (*get_extension)(const struct clap_plugin* plugin, const char* id);
    // [main-thread] after clap_host.request_callback
    void (*on_main_thread)(const struct clap_plugin* plugin);
} clap_plugin_t;

#ifdef __cplusplus
}
#endif

#if CLAP_LAYOUT_64
// The 12-byte version is padded to 16, eight string pointers fill 16 to 80, and features brings
// the size to 88.
static_assert(sizeof(clap_plugin_descriptor_t) == 88 && alignof(clap_plugin_descriptor_t) == 8,
              "clap_plugin_descriptor_t");
static_assert(offsetof(clap_plugin_descriptor_t, id) == 16, "clap_plugin_descriptor_t.id");
static_assert(offsetof(clap_plugin_descriptor_t, features) == 80, "clap_plugin_descriptor_t.features");

// Two data pointers and ten function pointers make 96 bytes. Adding or reordering a member would
// make the other side call the wrong slot: process is the eighth function, at 16 + 7 * 8 = 72.
static_assert(sizeof(clap_plugin_t) == 96 && alignof(clap_plugin_t) == 8, "clap_plugin_t");
static_assert(offsetof(clap_plugin_t, init) == 16, "clap_plugin_t.init");
static_assert(offsetof(clap_plugin_t, process) == 72, "clap_plugin_t.process");
static_assert(offsetof(clap_plugin_t, get_extension) == 80, "clap_plugin_t.get_extension");
static_assert(offsetof(clap_plugin_t, on_main_thread) == 88, "clap_plugin_t.on_main_thread");
#endif
