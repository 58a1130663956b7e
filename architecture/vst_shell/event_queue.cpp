/*
 * Holds a block's messages in arrival order until render passes them to the instrument along with
 * the audio buffers. Both add functions call make_room first, which flushes early through
 * apply_now. The event list and sysex_used are reset together, because queued dumps occupy
 * sysex_bytes.
 */
#include "event_queue.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t frame_of(int delta_frames) { return static_cast<uint32_t>(std::max(delta_frames, 0)); }

}  // namespace

EventQueue::EventQueue(Instrument& played) : instrument(played), sysex_bytes(sysex_room)
{
    events.reserve(event_room);
}

void EventQueue::make_room(size_t bytes)
{
    // Tests both limits: with 60000 bytes used, 5536 remain, so a 6000-byte dump flushes first.
    if (events.size() < event_room && sysex_room - sysex_used >= bytes) return;
    apply_now();
}

void EventQueue::add_midi(int frame, const unsigned char* bytes, int size)
{
    make_room(0);
    events.push_back(BlockEvent::midi_message(frame_of(frame), bytes, size));
}

void EventQueue::add_sysex(int frame, const unsigned char* data, int size)
{
    if (size <= 0 || !data) return;
    const auto bytes = static_cast<size_t>(size);
    if (bytes > sysex_room) {
        // Earlier events go first to keep the order; the dump is then passed straight from the
        // caller's memory.
        apply_now();
        const BlockEvent dump = BlockEvent::sysex_message(0, data, size);
        instrument.process(0, nullptr, nullptr, &dump, 1);
        return;
    }
    make_room(bytes);
    unsigned char* copy = sysex_bytes.data() + sysex_used;
    std::memcpy(copy, data, bytes);
    sysex_used += bytes;
    events.push_back(BlockEvent::sysex_message(frame_of(frame), copy, size));
}

void EventQueue::apply_now()
{
    if (events.empty()) return;
    instrument.process(0, nullptr, nullptr, events.data(), events.size());
    events.clear();
    sysex_used = 0;
}

bool EventQueue::render(int frames, float** inputs, float** outputs)
{
    const bool display_changed = instrument.process(frames, inputs, outputs, events.data(), events.size());
    events.clear();
    sysex_used = 0;
    return display_changed;
}
