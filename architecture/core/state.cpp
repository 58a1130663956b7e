// The instrument's state: the control values in port order, then, with
// voices, the polyphony and the tuning number, all as 32-bit floats.
#include <algorithm>
#include <cmath>

#include "atomic_cell.h"
#include "engine.h"
#include "host_text.h"
#include "instrument.h"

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
        const float stored_polyphony = values[k];
        const int voices = std::isnan(stored_polyphony) ? 1 : truncate_to_int(stored_polyphony);
        engine->request_polyphony(std::clamp(voices, 1, voice_capacity()));
        if (VSTPlugin::tuning_count() > 0 && std::isfinite(values[k + 1])) engine->select_tuning(truncate_to_int(values[k + 1]));
    }
}
