// One CLAP plug-in instance as a host drives it: made by the factory with a
// host of its own (which offers no host extension: every one is optional),
// initialised, asked for its extensions, then activated, started, stopped
// and deactivated in the order the interface allows, and destroyed.
#pragma once

#include <atomic>
#include <string>

#include "clap.h"
#include "clap_module.h"

class ClapHostedInstance {
public:
    // Throws HostError when the factory makes none or its init refuses.
    ClapHostedInstance(const ClapModule& module, const clap_plugin_descriptor_t& descriptor);
    // Stops and deactivates it first where needed.
    ~ClapHostedInstance();
    ClapHostedInstance(const ClapHostedInstance&) = delete;
    ClapHostedInstance& operator=(const ClapHostedInstance&) = delete;

    const clap_plugin_t& plugin() const { return *plugin_; }
    const clap_plugin_descriptor_t& descriptor() const { return descriptor_; }
    // Null for an extension the plug-in does not offer.
    const clap_plugin_params_t* params() const { return params_; }
    const clap_plugin_audio_ports_t* audio_ports() const { return audio_ports_; }
    const clap_plugin_note_ports_t* note_ports() const { return note_ports_; }
    const clap_plugin_state_t* state() const { return state_; }
    const clap_plugin_latency_t* latency() const { return latency_; }
    // The ids of the extensions the plug-in offers of those this host asks for.
    std::string extension_names() const;

    bool active() const { return active_; }
    bool processing() const { return processing_; }
    // Activates for a rate and a largest block, and starts processing;
    // throws HostError when the plug-in refuses either.
    void start(double sample_rate, uint32_t max_frames);
    // Stops processing and deactivates; nothing when not started.
    void stop();
    // While started; throws HostError when the plug-in answers an error.
    void process(const clap_process_t& block);
    // Runs on_main_thread when the plug-in asked for it.
    void serve_main_thread_requests();

private:
    const void* extension(const char* id) const;

    // [any-thread] answers null: this host offers no extension
    static const void* host_extension(const clap_host_t* host, const char* id);
    // [any-thread] nothing to do: a render is never restarted
    static void host_request_restart(const clap_host_t* host);
    // [any-thread] nothing to do: a render processes every block
    static void host_request_process(const clap_host_t* host);
    // [any-thread] on_main_thread follows after the current block
    static void host_request_callback(const clap_host_t* host);

    const clap_plugin_descriptor_t& descriptor_;
    clap_host_t host_{};
    const clap_plugin_t* plugin_ = nullptr;
    const clap_plugin_params_t* params_ = nullptr;
    const clap_plugin_audio_ports_t* audio_ports_ = nullptr;
    const clap_plugin_note_ports_t* note_ports_ = nullptr;
    const clap_plugin_state_t* state_ = nullptr;
    const clap_plugin_latency_t* latency_ = nullptr;
    bool active_ = false;
    bool processing_ = false;
    std::atomic<bool> callback_requested_{false};
};
