/*
 * Takes one CLAP plug-in through its life, from creation and init to processing and destruction.
 * Two flags, active_ and processing_, record how far start() got, so that stop() undoes just the
 * steps that succeeded. A plug-in may ask for a main-thread callback from any thread; that sets an
 * atomic flag, served later by whoever calls stop() or serve_main_thread_requests(). The plug-in
 * is given a pointer to host_, so the instance must stay where it was made.
 */
#include "clap_hosted_instance.h"

#include "host_error.h"
#include "text.h"

namespace {

const char* const host_version = "1";

// The plug-in's extensions this host uses, with the names --list gives them.
const struct {
    const char* id;
    const char* name;
} asked_extensions[] = {{CLAP_EXT_AUDIO_PORTS, "audio-ports"}, {CLAP_EXT_NOTE_PORTS, "note-ports"},
                        {CLAP_EXT_PARAMS, "params"},           {CLAP_EXT_STATE, "state"},
                        {CLAP_EXT_LATENCY, "latency"},         {CLAP_EXT_VOICE_INFO, "voice-info"}};

}  // namespace

ClapHostedInstance::ClapHostedInstance(const ClapModule& module, const clap_plugin_descriptor_t& descriptor)
    : descriptor_(descriptor)
{
    host_.clap_version = CLAP_VERSION_INIT;
    host_.host_data = this;
    host_.name = "orvek-render";
    host_.vendor = "Morvandel_42qx developers";
    host_.url = "";
    host_.version = host_version;
    host_.get_extension = host_extension;
    host_.request_restart = host_request_restart;
    host_.request_process = host_request_process;
    host_.request_callback = host_request_callback;

    // The factory receives host_ here, so its fields are all set first.
    plugin_ = module.create(&host_, descriptor.id);
    if (!plugin_->init || !plugin_->init(plugin_)) {
        // The destructor does not run when a constructor throws, so the refused instance is
        // destroyed here.
        if (plugin_->destroy) plugin_->destroy(plugin_);
        plugin_ = nullptr;
        throw HostError("the CLAP plug-in " + quoted(descriptor.id) + " of " + quoted(module.path()) +
                        " refused its init");
    }
    // Extensions may be asked for only after init has succeeded; one the plug-in lacks leaves a
    // null pointer.
    params_ = static_cast<const clap_plugin_params_t*>(extension(CLAP_EXT_PARAMS));
    audio_ports_ = static_cast<const clap_plugin_audio_ports_t*>(extension(CLAP_EXT_AUDIO_PORTS));
    note_ports_ = static_cast<const clap_plugin_note_ports_t*>(extension(CLAP_EXT_NOTE_PORTS));
    state_ = static_cast<const clap_plugin_state_t*>(extension(CLAP_EXT_STATE));
    latency_ = static_cast<const clap_plugin_latency_t*>(extension(CLAP_EXT_LATENCY));
}

ClapHostedInstance::~ClapHostedInstance()
{
    if (!plugin_) return;
    stop();
    plugin_->destroy(plugin_);
}

const void* ClapHostedInstance::extension(const char* id) const
{
    return plugin_->get_extension ? plugin_->get_extension(plugin_, id) : nullptr;
}

std::string ClapHostedInstance::extension_names() const
{
    std::string names;
    for (const auto& asked : asked_extensions)
        if (extension(asked.id)) names += (names.empty() ? "" : " ") + std::string(asked.name);
    return names.empty() ? "none" : names;
}

// Each step is skipped when already done, so a second call while active keeps the first rate and
// block size. If start_processing is refused the instance stays active, and stop() still
// deactivates it.
void ClapHostedInstance::start(double sample_rate, uint32_t max_frames)
{
    if (!active_) {
        // The smallest block announced is 1 frame, so a short block at the end of a render is
        // within what was agreed.
        if (!plugin_->activate(plugin_, sample_rate, 1, max_frames))
            throw HostError("the CLAP plug-in " + quoted(descriptor_.id) + " refused to activate at " +
                            number_text(sample_rate) + " Hz for blocks up to " + std::to_string(max_frames) +
                            " frames");
        active_ = true;
    }
    if (!processing_) {
        if (!plugin_->start_processing(plugin_))
            throw HostError("the CLAP plug-in " + quoted(descriptor_.id) + " refused to start processing");
        processing_ = true;
    }
}

// Undoes start() in reverse, since processing has to end before deactivation. A pending
// main-thread request is served even when nothing was started.
void ClapHostedInstance::stop()
{
    if (processing_) {
        plugin_->stop_processing(plugin_);
        processing_ = false;
    }
    if (active_) {
        plugin_->deactivate(plugin_);
        active_ = false;
    }
    serve_main_thread_requests();
}

void ClapHostedInstance::process(const clap_process_t& block)
{
    if (plugin_->process(plugin_, &block) == CLAP_PROCESS_ERROR)
        throw HostError("the CLAP plug-in " + quoted(descriptor_.id) + " answered an error to a block of " +
                        std::to_string(block.frames_count) + " frames");
}

void ClapHostedInstance::serve_main_thread_requests()
{
    // The flag is cleared before the call, so a request made during on_main_thread is kept for the
    // next time.
    if (callback_requested_.exchange(false) && plugin_->on_main_thread) plugin_->on_main_thread(plugin_);
}

const void* ClapHostedInstance::host_extension(const clap_host_t*, const char*) { return nullptr; }

void ClapHostedInstance::host_request_restart(const clap_host_t*) {}

void ClapHostedInstance::host_request_process(const clap_host_t*) {}

void ClapHostedInstance::host_request_callback(const clap_host_t* host)
{
    static_cast<ClapHostedInstance*>(host->host_data)->callback_requested_.store(true);
}
