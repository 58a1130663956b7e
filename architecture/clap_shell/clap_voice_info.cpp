// The voices of an edition with voices: those "polyphony" allows now, and
// those it was built for. One voice per key and channel: no overlapping
// notes.
#include "clap_extensions.h"
#include "clap_instance.h"

namespace {

// [main-thread] while activated
bool get(const clap_plugin_t* plugin, clap_voice_info_t* info)
{
    const Instrument& instrument = ClapInstance::of(plugin).instrument;
    if (!instrument.has_voices() || !info) return false;
    const float polyphony = instrument.value(instrument.control_parameter_count());
    info->voice_count = static_cast<uint32_t>(polyphony);
    info->voice_capacity = static_cast<uint32_t>(instrument.voice_capacity());
    info->flags = 0;
    return true;
}

}  // namespace

const clap_plugin_voice_info_t* clap_voice_info_extension()
{
    static const clap_plugin_voice_info_t extension = {get};
    return &extension;
}
