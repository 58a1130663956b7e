// The selected tuning by its file's name, which stays when files are added
// (its number follows the name order).
#include "atomic_cell.h"
#include "engine.h"
#include "instrument.h"

std::string Instrument::tuning_name() const
{
    const int t = load_cell(engine->current_tuning);
    const MTSTunings* tunings = VSTPlugin::mts;  // loaded before any instance with voices
    if (t < 1 || !tunings || t > static_cast<int>(tunings->entries.size())) return "";
    return tunings->entries[static_cast<size_t>(t - 1)].name;
}

bool Instrument::select_tuning_named(const std::string& tuning)
{
    const MTSTunings* tunings = VSTPlugin::mts;
    if (!has_voices() || !tunings || tuning.empty()) return false;
    for (size_t i = 0; i < tunings->entries.size(); ++i)
        if (tuning == tunings->entries[i].name) {
            engine->select_tuning(static_cast<int>(i) + 1);
            return true;
        }
    return false;
}
