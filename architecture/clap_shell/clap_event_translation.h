#pragma once

#include <cstddef>

#include "block_event.h"
#include "clap_events.h"
#include "clap_parameter_ids.h"

// Room for what one CLAP event can become: a note-off or choke for any
// channel is one message per MIDI channel.
constexpr size_t clap_max_block_events = 16;

struct ClapTranslation {
    size_t count = 0;           // block events written
    bool unknown_type = false;  // a core event type this interface does not define
};

// [audio-thread] while processing: one event of the host's list as the
// core's block events, at the event's frame, into out (room for
// clap_max_block_events). The event's header.size bytes are readable; an
// event shorter than its type's record, of another event space, or of a
// type the plug-in does not take becomes nothing. Notes become MIDI channel
// messages: channel -1 is every channel for note-offs and chokes and
// channel 0 for note-ons, key -1 every key; note ids are never used.
// Parameters are found by id only.
ClapTranslation translate_clap_event(const clap_event_header_t& header, const ClapParameterIds& ids,
                                     BlockEvent* out);
