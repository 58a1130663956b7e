/*
 * Builds the event lists a CLAP plug-in reads and the one it writes to. Input events are gathered
 * through add() and read back by index through the size and get callbacks, which find their object
 * through ctx. On the output side, values are remembered just for parameter ids named beforehand.
 * Each list points at its own object, so that object must not move while a plug-in uses the list.
 */
#include "clap_event_list.h"

#include <cstring>

ClapInputEvents::ClapInputEvents()
{
    list_.ctx = this;
    list_.size = size;
    list_.get = get;
}

// The event is zeroed first, so fields left unset and the spare bytes of a short MIDI message read
// as 0. The reference holds only until the next add(), which may move the vector's storage.
ClapInputEvents::Event& ClapInputEvents::add(uint16_t type, uint32_t size)
{
    Event& event = events_.emplace_back();
    std::memset(&event, 0, sizeof event);
    event.header.size = size;
    event.header.time = 0;
    event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    event.header.type = type;
    event.header.flags = 0;
    return event;
}

void ClapInputEvents::param_value(clap_id id, void* cookie, double value)
{
    clap_event_param_value_t& event = add(CLAP_EVENT_PARAM_VALUE, sizeof(clap_event_param_value_t)).param_value;
    event.param_id = id;
    event.cookie = cookie;
    // In these four fields -1 is CLAP's wildcard, so the value applies to the whole parameter and
    // not to one note.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
}

void ClapInputEvents::midi(const unsigned char* bytes, size_t size)
{
    clap_event_midi_t& event = add(CLAP_EVENT_MIDI, sizeof(clap_event_midi_t)).midi;
    event.port_index = 0;
    for (size_t i = 0; i < 3 && i < size; ++i) event.data[i] = bytes[i];
}

void ClapInputEvents::sysex(const std::vector<unsigned char>& bytes)
{
    // The event carries a bare pointer, so it has to point at this kept copy and not at the
    // caller's vector, which may be gone when the plug-in reads it.
    const std::vector<uint8_t>& kept = dumps_.emplace_back(bytes.begin(), bytes.end());
    clap_event_midi_sysex_t& event = add(CLAP_EVENT_MIDI_SYSEX, sizeof(clap_event_midi_sysex_t)).sysex;
    event.port_index = 0;
    event.buffer = kept.data();
    event.size = static_cast<uint32_t>(kept.size());
}

void ClapInputEvents::note(uint16_t type, int16_t channel, int16_t key, double velocity)
{
    clap_event_note_t& event = add(type, sizeof(clap_event_note_t)).note;
    event.note_id = -1;
    event.port_index = 0;
    event.channel = channel;
    event.key = key;
    event.velocity = velocity;
}

void ClapInputEvents::clear()
{
    events_.clear();
    dumps_.clear();
}

uint32_t ClapInputEvents::size(const clap_input_events_t* list)
{
    return static_cast<uint32_t>(static_cast<const ClapInputEvents*>(list->ctx)->events_.size());
}

const clap_event_header_t* ClapInputEvents::get(const clap_input_events_t* list, uint32_t index)
{
    const auto& events = static_cast<const ClapInputEvents*>(list->ctx)->events_;
    return index < events.size() ? &events[index].header : nullptr;
}

ClapOutputEvents::ClapOutputEvents()
{
    list_.ctx = this;
    list_.try_push = try_push;
}

bool ClapOutputEvents::try_push(const clap_output_events_t* list, const clap_event_header_t* event)
{
    if (!event) return false;
    if (event->space_id == CLAP_CORE_EVENT_SPACE_ID && event->type == CLAP_EVENT_PARAM_VALUE &&
        event->size >= sizeof(clap_event_param_value_t)) {
        clap_event_param_value_t value;
        std::memcpy(&value, event, sizeof value);
        auto& reported = static_cast<ClapOutputEvents*>(list->ctx)->reported_;
        const auto kept = reported.find(value.param_id);
        // Looking up without inserting means nothing is allocated here; an id not named before is
        // passed over, and a later value replaces an earlier one.
        if (kept != reported.end()) kept->second = value.value;
    }
    return true;
}

std::optional<double> ClapOutputEvents::reported(clap_id id) const
{
    const auto kept = reported_.find(id);
    return kept == reported_.end() ? std::nullopt : kept->second;
}
