// The instrument's state: the control values in port order, then, with
// voices, the polyphony and the tuning number, all as 32-bit floats.
#include <algorithm>
#include <cmath>
#include <limits>

#include "atomic_cell.h"
#include "engine.h"
#include "host_text.h"
#include "factory_sounds.h"
#include "instrument.h"
#include "parameter_mapping.h"

size_t Instrument::state_size() const
{
    return static_cast<size_t>(control_count + (has_voices() ? 2 : 0)) * sizeof(float);
}

void Instrument::save_state(float* values) const
{
    const int32_t k = control_count;
    for (int32_t p = 0; p < k; ++p) values[p] = engine->port_value(p);
    if (has_voices()) {
        values[k] = static_cast<float>(engine->requested_polyphony());
        values[k + 1] = static_cast<float>(engine->selected_tuning());
    }
}

void Instrument::restore_state(const float* values)
{
    const int32_t k = control_count;
    // Stored values go back as they are, out-of-range ones included (the
    // engine limits what the generator hears); only NaN and infinity are
    // kept away.
    for (int32_t p = 0; p < k; ++p)
        if (std::isfinite(values[p])) engine->set_port_value(p, values[p]);
    if (has_voices()) {
        // NaN, as a factory sound stores it, keeps the player's polyphony.
        const float stored_polyphony = values[k];
        if (!std::isnan(stored_polyphony))
            engine->request_polyphony(std::clamp(truncate_to_int(stored_polyphony), 1, voice_capacity()));
        if (VSTPlugin::tuning_count() > 0 && std::isfinite(values[k + 1])) engine->select_tuning(truncate_to_int(values[k + 1]));
    }
}

int Instrument::factory_sound_count() { return bound_factory_sound_count(); }

const char* Instrument::factory_sound_name(int sound)
{
    return sound >= 0 && sound < factory_sound_count() ? bound_factory_sound_name(sound) : "";
}

bool Instrument::factory_sound_state(int sound, float* values) const
{
    if (sound < 0 || sound >= factory_sound_count()) return false;
    const float keep = std::numeric_limits<float>::quiet_NaN();
    for (int32_t p = 0; p < control_count; ++p) {
        const ParameterInfo& info = parameters[static_cast<size_t>(p)];
        values[p] = info.played || info.output ? keep : info.init;
    }
    const int* controls = nullptr;
    const double* settings = nullptr;
    const int count = bound_factory_sound_settings(sound, &controls, &settings);
    for (int s = 0; s < count; ++s) {
        if (!is_control(controls[s])) continue;
        const ParameterInfo& info = parameters[static_cast<size_t>(controls[s])];
        float value;
        // As typed: quantised to the control's steps, within its range.
        if (!info.played && !info.output &&
            control_value_from_typed(ControlRange{info.min, info.max, info.step}, settings[s], &value))
            values[controls[s]] = value;
    }
    if (has_voices()) values[control_count] = values[control_count + 1] = keep;
    return true;
}
