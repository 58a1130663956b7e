// The selected tuning by its file's name, which stays when files are added
// (its number follows the name order).
#include "atomic_cell.h"
#include "engine.h"
#include "instrument.h"

std::string Instrument::tuning_name() const
{
    const int t = engine->selected_tuning();
    if (t < 1 || t > VSTPlugin::tuning_count()) return "";
    return VSTPlugin::tuning_file_name(t);
}

bool Instrument::select_tuning_named(const std::string& tuning)
{
    if (!has_voices() || tuning.empty()) return false;
    for (int t = 1; t <= VSTPlugin::tuning_count(); ++t)
        if (tuning == VSTPlugin::tuning_file_name(t)) {
            engine->select_tuning(t);
            return true;
        }
    return false;
}
