#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "clap_ext_params.h"
#include "clap_parameter_ids.h"
#include "clap_plugin.h"
#include "instrument.h"

// One CLAP instance: the host's calls translated into calls of one
// instrument. Its clap_plugin_t is handed to the host; plugin_data leads
// back here. Host extensions are looked up in init and all optional.
class ClapInstance {
public:
    // [main-thread] from create_plugin: calls nothing of the host
    explicit ClapInstance(const clap_host_t* host);
    ClapInstance(const ClapInstance&) = delete;
    ClapInstance& operator=(const ClapInstance&) = delete;

    static ClapInstance& of(const clap_plugin_t* plugin) { return *static_cast<ClapInstance*>(plugin->plugin_data); }
    const clap_plugin_t* plugin() const { return &clap; }

    // [main-thread] never while processing
    bool init();
    bool activate(double rate, uint32_t max_frames);
    void deactivate();
    // [audio-thread] while activated
    bool start_processing();
    void stop_processing();
    void reset();
    // [audio-thread] while processing
    clap_process_status process(const clap_process_t& block);
    // [any-thread] null for an unknown id or an extension this plug-in lacks
    const void* extension(const char* id) const;
    // [main-thread] after the host's callback was requested
    void on_main_thread();

    // [any-thread] never while processing (the audio thread while active,
    // else the main thread): the parameter events of in applied now, the
    // meters' changes pushed to out (either may be null).
    void flush(const clap_input_events_t* in, const clap_output_events_t* out);
    // [main-thread] never while processing: the parameter values changed
    // by a state load.
    void parameters_reloaded();

    Instrument instrument;
    const ClapParameterIds ids;
    // Whether the plug-in has a note input: voices, or a MIDI-mapped control.
    const bool takes_notes;

private:
    void render_outputs(const clap_process_t& block, int frames);
    // Walks a host list (by header size, the core event space only) as
    // block events; null lists and entries are skipped.
    template <typename Apply>
    void walk(const clap_input_events_t* in, Apply apply);
    // The changes the host did not make itself (meters, controllers moved by
    // MIDI) as parameter value events.
    void report_changes(const clap_output_events_t* out, uint32_t time);

    clap_plugin_t clap;
    const clap_host_t* const host;
    const clap_host_params_t* host_params = nullptr;
    bool active = false;

    // Sized when the instance is made: processing never grows them.
    std::vector<float*> inputs;
    std::vector<float*> outputs;
    std::vector<float> reported;         // per parameter: the value the host last heard of
    std::vector<uint8_t> set_by_host;    // per parameter: changed by the host's own event this block
    std::atomic<bool> rescan_wanted{false};
};
