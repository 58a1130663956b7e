/*
 * Carries the host's calls to one instrument: the free functions find the instance through
 * plugin_data and forward to it. Activation has to come before process, which binds the host's
 * buffers, feeds translated events between begin_block and end_block, silences leftover channels
 * and then reports parameter values. walk serves both process and flush and marks the host's own
 * changes in set_by_host; report_changes consumes those marks, so it runs after walk. reported
 * holds what the host last heard, and rescan_wanted carries a request from process to
 * on_main_thread.
 */
#include "clap_instance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "atomic_cell.h"
#include "clap_descriptor.h"
#include "clap_event_translation.h"
#include "clap_extensions.h"

namespace {

// Frames a block may have when a host announces none (or an absurd
// number): the core renders longer ones in pieces of this length.
constexpr uint32_t default_max_block = 4096;
constexpr uint32_t largest_max_block = 1u << 16;

// Kept in index order, because ClapParameterIds takes a symbol's position as its parameter index.
std::vector<std::string> symbols_of(const Instrument& instrument)
{
    std::vector<std::string> symbols;
    for (int p = 0; p < instrument.parameter_count(); ++p) symbols.push_back(instrument.parameter(p).symbol);
    return symbols;
}

// The host's table of the instance's calls.
// [main-thread] never while processing
bool plugin_init(const clap_plugin_t* plugin) { return ClapInstance::of(plugin).init(); }
// [main-thread] never while processing
void plugin_destroy(const clap_plugin_t* plugin)
{
    // The clap_plugin_t is a member of the instance, so the host's pointer is dead after the
    // delete.
    ClapInstance* instance = &ClapInstance::of(plugin);
    instance->deactivate();
    delete instance;
}
// [main-thread] never while processing
bool plugin_activate(const clap_plugin_t* plugin, double rate, uint32_t, uint32_t max_frames)
{
    // The announced minimum block length is ignored; only the maximum sizes anything.
    return ClapInstance::of(plugin).activate(rate, max_frames);
}
// [main-thread] never while processing
void plugin_deactivate(const clap_plugin_t* plugin) { ClapInstance::of(plugin).deactivate(); }
// [audio-thread] while activated
bool plugin_start_processing(const clap_plugin_t* plugin) { return ClapInstance::of(plugin).start_processing(); }
// [audio-thread] while processing
void plugin_stop_processing(const clap_plugin_t* plugin) { ClapInstance::of(plugin).stop_processing(); }
// [audio-thread] while activated
void plugin_reset(const clap_plugin_t* plugin) { ClapInstance::of(plugin).reset(); }
// [audio-thread] while processing
clap_process_status plugin_process(const clap_plugin_t* plugin, const clap_process_t* block)
{
    return block ? ClapInstance::of(plugin).process(*block) : CLAP_PROCESS_ERROR;
}
// [any-thread] null for an unknown id
const void* plugin_get_extension(const clap_plugin_t* plugin, const char* id)
{
    // Filters null here because extension() hands the id straight to strcmp.
    return id ? ClapInstance::of(plugin).extension(id) : nullptr;
}
// [main-thread] after the host's callback was requested
void plugin_on_main_thread(const clap_plugin_t* plugin) { ClapInstance::of(plugin).on_main_thread(); }

}  // namespace

// Members are initialised in declaration order, and instrument is declared first because the ids,
// takes_notes and the vector sizes are read from it. The 48000 Hz rate stands until activate
// passes the host's. The table stores this, so the instance must stay at its address.
ClapInstance::ClapInstance(const clap_host_t* host_)
    : instrument(48000.0),
      ids(symbols_of(instrument)),
      takes_notes(instrument.takes_midi()),
      clap{clap_descriptor(), this,           plugin_init,    plugin_destroy,      plugin_activate,
           plugin_deactivate, plugin_start_processing, plugin_stop_processing, plugin_reset, plugin_process,
           plugin_get_extension, plugin_on_main_thread},
      host(host_),
      inputs(static_cast<size_t>(instrument.num_inputs()), nullptr),
      outputs(static_cast<size_t>(instrument.num_outputs()), nullptr),
      reported(static_cast<size_t>(instrument.parameter_count())),
      set_by_host(static_cast<size_t>(instrument.parameter_count()), 0)
{
    // Starting from the current values keeps the first block from reporting every parameter as
    // changed.
    for (int p = 0; p < instrument.parameter_count(); ++p) reported[static_cast<size_t>(p)] = instrument.value(p);
}

bool ClapInstance::init()
{
    // host_params stays null when the host lacks the extension, so each use tests it.
    if (host && host->get_extension)
        host_params = static_cast<const clap_host_params_t*>(host->get_extension(host, CLAP_EXT_PARAMS));
    return true;
}

bool ClapInstance::activate(double rate, uint32_t max_frames)
{
    // Tested before anything changes, so a refused rate leaves an earlier activation as it was.
    if (!std::isfinite(rate) || rate < 1.0 || rate > 1e7) return false;
    // Keeps the instrument's activate and deactivate calls paired when a host activates twice.
    if (active) deactivate();
    // An oversized announcement falls back to the default instead of being capped: 65536 is kept,
    // 65537 becomes 4096.
    const uint32_t frames = max_frames == 0 || max_frames > largest_max_block ? default_max_block : max_frames;
    instrument.activate(rate, static_cast<int>(frames));
    active = true;
    return true;
}

void ClapInstance::deactivate()
{
    // Makes a repeated call do nothing, which plugin_destroy relies on when the host has already
    // deactivated.
    if (!active) return;
    instrument.deactivate();
    active = false;
}

bool ClapInstance::start_processing() { return active; }

void ClapInstance::stop_processing() {}

void ClapInstance::reset()
{
    // Every note released and every sound stopped, without rendering.
    static constexpr unsigned char all_sound_off = 120, all_notes_off = 123;
    // The messages travel in a block of zero frames, as block events are given between begin_block
    // and end_block.
    instrument.begin_block(0, inputs.data(), outputs.data());
    for (unsigned char channel = 0; channel < 16; ++channel)
        for (const unsigned char controller : {all_sound_off, all_notes_off}) {
            const unsigned char message[3] = {static_cast<unsigned char>(0xB0u | channel), controller, 0};
            instrument.block_event(BlockEvent::midi_message(0, message, 3));
        }
    instrument.end_block();
}

template <typename Apply>
void ClapInstance::walk(const clap_input_events_t* in, Apply apply)
{
    if (!in || !in->size || !in->get) return;
    const uint32_t count = in->size(in);
    // Reused for each host event, so apply has to finish with its events before the next
    // translation overwrites them.
    BlockEvent translated[clap_max_block_events];
    for (uint32_t i = 0; i < count; ++i) {
        const clap_event_header_t* header = in->get(in, i);
        // A size below the header's own cannot cover the space and type that the translation
        // reads.
        if (!header || header->size < sizeof(clap_event_header_t)) continue;
        const ClapTranslation result = translate_clap_event(*header, ids, translated);
        if (result.unknown_type) instrument.report_unknown_event(header->type);
        for (size_t e = 0; e < result.count; ++e) {
            // Marks the parameter as moved by the host, so that report_changes does not echo the
            // value back.
            if (translated[e].type == BlockEvent::Type::parameter)
                set_by_host[static_cast<size_t>(translated[e].index)] = 1;
            apply(translated[e]);
        }
    }
}

clap_process_status ClapInstance::process(const clap_process_t& block)
{
    if (!active) return CLAP_PROCESS_ERROR;
    // Capped because a count above INT32_MAX would become negative as an int.
    const int frames = static_cast<int>(std::min<uint32_t>(block.frames_count, INT32_MAX));
    const clap_audio_buffer_t* in =
        block.audio_inputs_count > 0 && block.audio_inputs ? &block.audio_inputs[0] : nullptr;
    const clap_audio_buffer_t* out =
        block.audio_outputs_count > 0 && block.audio_outputs ? &block.audio_outputs[0] : nullptr;
    // Only the first port and its 32-bit data are used. A channel the host does not supply becomes
    // null, so the instrument still gets one entry per declared channel.
    for (uint32_t c = 0; c < inputs.size(); ++c)
        inputs[c] = in && in->data32 && c < in->channel_count ? in->data32[c] : nullptr;
    for (uint32_t c = 0; c < outputs.size(); ++c)
        outputs[c] = out && out->data32 && c < out->channel_count ? out->data32[c] : nullptr;

    instrument.begin_block(frames, inputs.data(), outputs.data());
    walk(block.in_events, [this](const BlockEvent& event) { instrument.block_event(event); });
    // Ends the block before the values are read below, so they are those after its last event.
    const bool parameters_changed = instrument.end_block();

    render_outputs(block, frames);
    report_changes(block.out_events, 0);
    if (parameters_changed) {
        // A rescan belongs on the main thread, so process only leaves a flag and asks for a
        // callback. The flag is set first, so that the callback finds it.
        rescan_wanted.store(true, std::memory_order_relaxed);
        if (host && host->request_callback) host->request_callback(host);
    }
    return CLAP_PROCESS_CONTINUE;
}

void ClapInstance::render_outputs(const clap_process_t& block, int frames)
{
    // Channels the instrument has no output for (other ports, more
    // channels than declared) are silence; none holds a constant.
    if (!block.audio_outputs) return;
    for (uint32_t port = 0; port < block.audio_outputs_count; ++port) {
        clap_audio_buffer_t& buffer = block.audio_outputs[port];
        // Cleared even for a port without 32-bit data, as a stale bit would declare a channel
        // constant.
        buffer.constant_mask = 0;
        if (!buffer.data32) continue;
        // With two instrument outputs and a four-channel first port, channels 0 and 1 keep their
        // sound and 2 and 3 are cleared. Later ports are cleared from channel 0.
        const uint32_t rendered = port == 0 ? static_cast<uint32_t>(outputs.size()) : 0;
        for (uint32_t c = rendered; c < buffer.channel_count; ++c)
            if (buffer.data32[c]) std::fill(buffer.data32[c], buffer.data32[c] + frames, 0.0f);
    }
}

void ClapInstance::report_changes(const clap_output_events_t* out, uint32_t time)
{
    for (int p = 0; p < instrument.parameter_count(); ++p) {
        const auto i = static_cast<size_t>(p);
        const float value = instrument.value(p);
        // The host already knows of its own change: the instrument's resulting value is recorded
        // as heard and no event is sent.
        if (set_by_host[i]) {
            set_by_host[i] = 0;
            store_cell(reported[i], value);
            continue;
        }
        // Without an output list reported keeps the old value, so the difference is still there to
        // send on a later call.
        if (value == load_cell(reported[i]) || !out || !out->try_push) continue;
        clap_event_param_value_t event{};
        event.header = clap_event_header_t{sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
        event.param_id = ids.id(p);
        event.cookie = nullptr;
        // -1 in these four fields is the wildcard: the value is for the whole parameter, not one
        // note.
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = value;
        // Recorded only once the host accepts it. If reported is 0.2, the value 0.5 and the push
        // is refused, 0.2 stays and the next call tries again.
        if (out->try_push(out, &event.header)) store_cell(reported[i], value);
    }
}

void ClapInstance::flush(const clap_input_events_t* in, const clap_output_events_t* out)
{
    // Only parameter changes mean anything without a block to play notes in.
    walk(in, [this](const BlockEvent& event) {
        if (event.type == BlockEvent::Type::parameter) instrument.set_value(event.index, event.value);
    });
    // Runs even when out is null, since it also clears the marks walk set; one left over would
    // suppress a later report.
    report_changes(out, 0);
}

void ClapInstance::parameters_reloaded()
{
    // Recorded before the rescan, which tells the host of all values at once; otherwise the next
    // block would also push each loaded value as an event.
    for (int p = 0; p < instrument.parameter_count(); ++p)
        store_cell(reported[static_cast<size_t>(p)], instrument.value(p));
    if (host_params && host_params->rescan) host_params->rescan(host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
}

void ClapInstance::on_main_thread()
{
    // The exchange takes the flag and clears it in one step, so several requests before this call
    // lead to a single rescan.
    if (rescan_wanted.exchange(false) && host_params && host_params->rescan)
        host_params->rescan(host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
}

const void* ClapInstance::extension(const char* id) const
{
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return clap_audio_ports_extension();
    // Null tells the host that the extension is absent, so a plug-in without note input shows no
    // note ports at all.
    if (std::strcmp(id, CLAP_EXT_NOTE_PORTS) == 0) return takes_notes ? clap_note_ports_extension() : nullptr;
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return clap_params_extension();
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) return clap_state_extension();
    if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return clap_latency_extension();
    if (std::strcmp(id, CLAP_EXT_VOICE_INFO) == 0)
        return instrument.has_voices() ? clap_voice_info_extension() : nullptr;
    return nullptr;
}
