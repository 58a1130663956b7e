// The generator's inputs and outputs as one main port each way; an effect
// with as many inputs as outputs runs in place (the core reads each input
// frame before it writes that frame's output).
#include <cstdio>

#include "clap_extensions.h"
#include "clap_instance.h"
#include "host_text.h"

namespace {

constexpr clap_id input_port_id = 0;
constexpr clap_id output_port_id = 1;

int channels(const Instrument& instrument, bool is_input)
{
    return is_input ? instrument.num_inputs() : instrument.num_outputs();
}

// [main-thread]
uint32_t count(const clap_plugin_t* plugin, bool is_input)
{
    return channels(ClapInstance::of(plugin).instrument, is_input) > 0 ? 1 : 0;
}

// [main-thread] false for an index out of range
bool get(const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info)
{
    const Instrument& instrument = ClapInstance::of(plugin).instrument;
    const int n = channels(instrument, is_input);
    if (index != 0 || n == 0 || !info) return false;
    *info = clap_audio_port_info_t{};
    info->id = is_input ? input_port_id : output_port_id;
    copy_text(info->name, is_input ? "Input" : "Output", CLAP_NAME_SIZE - 1);
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = static_cast<uint32_t>(n);
    info->port_type = n == 2 ? CLAP_PORT_STEREO : n == 1 ? CLAP_PORT_MONO : nullptr;
    const bool in_place = instrument.is_effect() && instrument.num_inputs() == instrument.num_outputs();
    info->in_place_pair = !in_place ? CLAP_INVALID_ID : is_input ? output_port_id : input_port_id;
    return true;
}

}  // namespace

const clap_plugin_audio_ports_t* clap_audio_ports_extension()
{
    static const clap_plugin_audio_ports_t extension = {count, get};
    return &extension;
}
