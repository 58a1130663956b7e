// One note input for plug-ins played by notes or moved by MIDI controllers:
// CLAP note events preferred, MIDI taken too (controllers, bends, tuning
// messages).
#include "clap_extensions.h"
#include "clap_instance.h"
#include "host_text.h"

namespace {

// [main-thread]
uint32_t count(const clap_plugin_t* plugin, bool is_input)
{
    return is_input && ClapInstance::of(plugin).takes_notes ? 1 : 0;
}

// [main-thread] false for an index out of range
bool get(const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_note_port_info_t* info)
{
    if (index != 0 || !is_input || !ClapInstance::of(plugin).takes_notes || !info) return false;
    *info = clap_note_port_info_t{};
    info->id = 0;
    info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
    info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
    copy_text(info->name, "Notes", CLAP_NAME_SIZE - 1);
    return true;
}

}  // namespace

const clap_plugin_note_ports_t* clap_note_ports_extension()
{
    static const clap_plugin_note_ports_t extension = {count, get};
    return &extension;
}
