#pragma once

#include <cstddef>
#include <cstdint>

#include <lv2/atom/atom.h>

// Walks the events of an atom sequence in their stored order, handing each
// (time in frames, body type, body bytes, body size) to `visit`. A sequence
// without a body, or one of another type, has no events; an event whose
// header or body runs past the sequence's stated size ends the walk.
template <typename Visit>
void for_each_sequence_event(const LV2_Atom_Sequence* sequence, uint32_t sequence_type, Visit visit)
{
    if (!sequence || sequence->atom.type != sequence_type) return;
    const size_t body_size = sequence->atom.size;
    if (body_size < sizeof(LV2_Atom_Sequence_Body)) return;
    const auto* body = reinterpret_cast<const uint8_t*>(&sequence->body);
    size_t at = sizeof(LV2_Atom_Sequence_Body);
    while (body_size - at >= sizeof(LV2_Atom_Event)) {
        const auto* event = reinterpret_cast<const LV2_Atom_Event*>(body + at);
        const size_t size = event->body.size;
        if (size > body_size - at - sizeof(LV2_Atom_Event)) return;
        visit(event->time.frames, event->body.type, reinterpret_cast<const uint8_t*>(event + 1),
              static_cast<uint32_t>(size));
        // Events start at 8-byte boundaries.
        const size_t padded = (size + 7u) & ~size_t{7};
        at += sizeof(LV2_Atom_Event) + padded;
        if (at > body_size) return;
    }
}
