#pragma once

#include <cstddef>
#include <vector>

#include "instrument.h"

// The events a host hands over with effProcessEvents, kept for the next
// processing call, which applies each at its frame. Its room is reserved
// when it is made: queueing never allocates. When the room is full, what is
// queued is applied at once, so that no event is lost or reordered.
class EventQueue {
public:
    static constexpr size_t event_room = 4096;
    static constexpr size_t sysex_room = 64 * 1024;  // bytes

    explicit EventQueue(Instrument& instrument);

    // [audio-thread] while processing. frame: deltaFrames, below 0 read as 0.
    void add_midi(int frame, const unsigned char* bytes, int size);
    // The dump is copied; one larger than the room is applied at once.
    void add_sysex(int frame, const unsigned char* data, int size);
    // Applies what is queued now, before anything is rendered.
    void apply_now();
    // Renders the block with the queued events at their frames, then
    // forgets them; answers whether the host must re-read the parameters.
    bool render(int frames, float** inputs, float** outputs);

private:
    void make_room(size_t sysex_bytes);

    Instrument& instrument;
    std::vector<BlockEvent> events;
    std::vector<unsigned char> sysex_bytes;  // the queued dumps, one after another
    size_t sysex_used = 0;
};
