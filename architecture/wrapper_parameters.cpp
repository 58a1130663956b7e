// The host's flat parameter list: control ports 0 .. k-1, then "polyphony"
// (voices only), then "tuning" (voices and at least one tuning file).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "atomic_cell.h"
#include "fatal_check.h"
#include "host_text.h"
#include "parameter_mapping.h"
#include "wrapper.h"

namespace {

constexpr size_t max_text = 32;  // host texts hold 32 characters and a zero

}  // namespace

bool VSTWrapper::has_tuning_parameter() const
{
    // n_tunings belongs to the class, not to one instance, and is read afresh on each call, so the
    // answer can change while the plug-in is loaded.
    return has_voices() && load_cell(VSTPlugin::n_tunings) > 0;
}

const ui_elem_record_t& VSTWrapper::control(VstInt32 index) const
{
    // The caller must have checked that index lies in 0 .. k-1, because ctrls is read before the
    // check below. That check makes sure the element found points back to the same port.
    const int32_t j = plugin->ctrls[index];
    ORVEK_CHECK(index == plugin->ui[0]->elems[j].port);
    return plugin->ui[0]->elems[j];
}

void VSTWrapper::select_tuning(int t)
{
    // Choosing the current tuning again leaves pending_tuning alone, so the next block gets no new
    // request.
    if (t == load_cell(plugin->current_tuning)) return;
    // 0 is the default tuning and the files count from 1, so n_tunings itself is a valid choice.
    t = std::clamp(t, 0, static_cast<int>(load_cell(VSTPlugin::n_tunings)));
    store_cell(plugin->current_tuning, t);
    // The voice record belongs to the audio thread: the next block applies it.
    store_cell(plugin->pending_tuning, t);
}

void VSTWrapper::getParameterName(VstInt32 index, char* text)
{
    text[0] = '\0';
    const int32_t k = port_count();
    if (index >= 0 && index < k)
        copy_text(text, control(index).label, max_text);
    else if (index == k && has_voices())
        copy_text(text, "polyphony", max_text);
    else if (index == k + 1 && has_tuning_parameter())
        copy_text(text, "tuning", max_text);
}

void VSTWrapper::getParameterLabel(VstInt32 index, char* text)
{
    text[0] = '\0';
    // Only control ports have a unit; polyphony and tuning keep the empty text.
    if (index >= 0 && index < port_count()) copy_text(text, plugin->units[index], max_text);
}

void VSTWrapper::getParameterDisplay(VstInt32 index, char* text)
{
    text[0] = '\0';
    const int32_t k = port_count();
    if (index >= 0 && index < k) {
        // Shows the port's own value, not the normalised one, to five significant digits: 0.123456
        // reads "0.12346".
        std::snprintf(text, max_text + 1, "%0.5g", static_cast<double>(load_cell(plugin->ports[index])));
    } else if (index == k && has_voices()) {
        std::snprintf(text, max_text + 1, "%d voices", static_cast<int>(load_cell(plugin->polyphony)));
    } else if (index == k + 1 && has_tuning_parameter()) {
        const int t = load_cell(plugin->current_tuning);
        // Tuning 0 has no entry in the table, so tuning 2 takes its name from entries[1].
        const char* name = t > 0 ? VSTPlugin::mts->entries[static_cast<size_t>(t - 1)].name : "default";
        std::snprintf(text, max_text + 1, "%d %s", t, name);
    }
}

float VSTWrapper::getParameter(VstInt32 index)
{
    const int32_t k = port_count();
    if (index >= 0 && index < k) {
        return normalised_from_control_value(control(index), load_cell(plugin->ports[index]));
    }
    // The inverse of setParameter: 8 voices of a limit of 16 read as 0.5.
    if (index == k && has_voices())
        return static_cast<float>(load_cell(plugin->polyphony)) / static_cast<float>(plugin->voice_limit);
    if (index == k + 1 && has_tuning_parameter())
        return static_cast<float>(load_cell(plugin->current_tuning)) /
               static_cast<float>(VSTPlugin::mts->entries.size());
    return 0.0f;
}

void VSTWrapper::setParameter(VstInt32 index, float value)
{
    if (!std::isfinite(value)) return;  // never let NaN or infinity reach the generator
    const int32_t k = port_count();
    if (index >= 0 && index < k) {
        const float v = control_value_from_normalised(control(index), value);
        // The mapped value is tested as well as the input, and a non-finite result leaves the port
        // as it was.
        if (std::isfinite(v)) store_cell(plugin->ports[index], v);
    } else if (index == k && has_voices()) {
        // Rounds to the nearest count: with a limit of 16, 0.3 gives 4.8 and so 5 voices. A value
        // of 0 would give none, hence the minimum of one.
        const int voices = round_half_away(static_cast<float>(plugin->voice_limit) * value);
        store_cell(plugin->polyphony, std::max(voices, 1));
    } else if (index == k + 1 && has_tuning_parameter()) {
        // With 4 tunings, 0.5 selects number 2; select_tuning brings a result outside the list
        // back into range.
        select_tuning(round_half_away(static_cast<float>(load_cell(VSTPlugin::n_tunings)) * value));
    }
}

bool VSTWrapper::string2parameter(VstInt32 index, char* text)
{
    // A null text changes nothing and is answered with true, whatever the index.
    if (!text) return true;
    const int32_t k = port_count();
    if (index >= 0 && index < k) {
        float v;
        // Text that cannot be converted leaves the port untouched, and v is read only after
        // success.
        if (!control_value_from_text(control(index), text, &v)) return false;
        store_cell(plugin->ports[index], v);
        return true;
    }
    if (index == k && has_voices()) {
        // Typed counts are held to the limit: with 16 voices, "99" gives 16 and "0" gives 1.
        store_cell(plugin->polyphony, std::clamp(text_to_int(text), 1, static_cast<int>(plugin->voice_limit)));
        return true;
    }
    if (index == k + 1 && has_voices()) {
        // Without a loaded tuning the text is refused, in keeping with the parameter having no
        // name then.
        if (!VSTPlugin::mts || load_cell(VSTPlugin::n_tunings) == 0) return false;
        // The text is read as a tuning number, not a name.
        select_tuning(text_to_int(text));
        return true;
    }
    return false;
}
