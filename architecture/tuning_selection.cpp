/*
 * Carries out a requested tuning change by clearing the offsets or replaying a stored message.
 */
#include <algorithm>

#include "engine.h"

void VSTPlugin::apply_pending_tuning()
{
    // Swapping in -1 consumes the request, so it is handled once.
    const int32_t t = __atomic_exchange_n(&pending_tuning, -1, __ATOMIC_RELAXED);
    if (t < 0 || !vd) return;
    display_changed = true;
    if (t == 0) {
        for (auto& channel : vd->octave_tuning) std::fill(std::begin(channel), std::end(channel), 0.0f);
        return;
    }
    if (mts && t <= static_cast<int32_t>(mts->entries.size())) {
        // Numbers start at 1 because 0 means equal temperament.
        MTSTuning& tuning = mts->entries[static_cast<size_t>(t - 1)];
        process_sysex(tuning.data, tuning.len);
    }
}
