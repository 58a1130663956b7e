/*
 * Reads an engine's voice record without changing it and gathers the contradictions it finds into
 * one text. The queues are walked first, because the later checks of the note map, the pending
 * releases and the sounding voices rely on the set of used voices collected there. Channel tuning
 * is checked last.
 */
#pragma once

// The voice record's invariants, for tests and fuzz targets of an engine with
// voices: an empty text when they all hold, else one phrase per fault.

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine.h"

inline std::string voice_record_faults(const VSTPlugin& engine)
{
    const VoiceData& vd = *engine.vd;
    std::ostringstream fault;
    const int nvoices = engine.nvoices;
    if (nvoices < 1 || nvoices > engine.voice_limit) fault << "nvoices " << nvoices << "; ";
    if (vd.n_free != static_cast<int>(vd.free_queue.size())) fault << "n_free " << vd.n_free << "; ";
    if (vd.n_used != static_cast<int>(vd.used_queue.size())) fault << "n_used " << vd.n_used << "; ";

    // Taking the larger count keeps the indexing below in bounds even when nvoices exceeds the
    // limit.
    const size_t voices = static_cast<size_t>(std::max(nvoices, engine.voice_limit));
    std::vector<int> seen(voices, 0);
    std::vector<bool> used(voices, false);
    for (const auto* queue : {&vd.free_queue, &vd.used_queue})
        for (int i : *queue) {
            if (i < 0 || i >= nvoices) {
                fault << "queued voice " << i << "; ";
                continue;
            }
            ++seen[i];
            if (queue == &vd.used_queue) used[i] = true;
        }
    // A voice belongs in exactly one queue, once: 0 means it was lost, 2 that it was queued twice
    // or is in both.
    for (int i = 0; i < nvoices; ++i)
        if (seen[i] != 1) fault << "voice " << i << " queued " << seen[i] << " times; ";

    std::set<int> named;
    for (int c = 0; c < 16; ++c)
        for (int n = 0; n < 128; ++n) {
            const int i = vd.note_voice[c][n];
            // -1 marks a note that has no voice.
            if (i == -1) continue;
            if (i < 0 || i >= nvoices || !used[i]) {
                fault << "note_voice[" << c << "][" << n << "] = " << i << "; ";
                continue;
            }
            // The map and the voice must point at each other, so two notes naming the same voice
            // give at least one fault.
            if (vd.note_info[i].ch != c || vd.note_info[i].note != n)
                fault << "note_info of voice " << i << " is not " << c << "/" << n << "; ";
            named.insert(i);
        }
    // A voice waiting for its release is still in use, but no note may name it any more.
    for (int i : vd.pending_off)
        if (i < 0 || i >= nvoices || !used[i] || named.count(i)) fault << "pending voice " << i << "; ";

    for (int i : vd.used_queue) {
        // Already reported above, and unusable as an index.
        if (i < 0 || i >= nvoices) continue;
        if (vd.note_info[i].ch > 15 || vd.note_info[i].note < 0) fault << "note_info of voice " << i << "; ";
        if (!std::isfinite(*engine.ui[i]->elems[engine.freq_elem].value_ptr)) fault << "freq of voice " << i << "; ";
    }
    for (int c = 0; c < 16; ++c) {
        // Compared exactly, so the stored sum has to be renewed whenever either part changes.
        if (vd.channel_tune[c] != vd.coarse_tune[c] + vd.fine_tune[c]) fault << "channel_tune " << c << "; ";
        for (float value : {vd.pitch_bend[c], vd.bend_range[c], vd.channel_tune[c]})
            if (!std::isfinite(value)) fault << "pitch state of channel " << c << "; ";
        for (float offset : vd.octave_tuning[c])
            if (!std::isfinite(offset)) fault << "octave tuning of channel " << c << "; ";
    }
    return fault.str();
}

