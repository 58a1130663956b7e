/*
 * Passes a tuning choice from a host call to the audio thread: select_tuning queues the number,
 * and apply_pending_tuning drains the queue in order and rewrites the octave offsets that
 * voice_pitch reads.
 */
#include <algorithm>

#include "atomic_cell.h"
#include "engine.h"

void VSTPlugin::select_tuning(int t)
{
    if (t == load_cell(current_tuning)) return;
    t = std::clamp(t, 0, static_cast<int>(load_cell(n_tunings)));
    // Stored before the push, because after an overflow the audio thread reads this cell instead.
    store_cell(current_tuning, t);
    // The voice record belongs to the audio thread.
    pending_tunings.push(t);
}

void VSTPlugin::apply_pending_tuning()
{
    if (!vd) return;
    int32_t t;
    while (pending_tunings.pop(&t)) apply_tuning(t);
    // More selections than the queue holds: the last one stands.
    if (pending_tunings.take_overflow()) apply_tuning(load_cell(current_tuning));
}

void VSTPlugin::apply_tuning(int32_t t)
{
    tuning_applied = true;
    if (t == 0) {
        for (auto& channel : vd->octave_tuning) std::fill(std::begin(channel), std::end(channel), 0.0f);
        return;
    }
    if (mts && t <= static_cast<int32_t>(mts->entries.size())) {
        // Zero is equal temperament, so t = 3 reads entries[2].
        MTSTuning& tuning = mts->entries[static_cast<size_t>(t - 1)];
        process_sysex(tuning.data, tuning.len);
    }
}
