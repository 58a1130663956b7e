#pragma once

#include <cstdint>

// One event of a block, stamped with the frame it takes effect at: what a
// front end makes of its host's events before the core's walk applies them.
struct BlockEvent {
    enum class Type : uint8_t {
        midi,       // a MIDI channel message: midi[0..2], status first
        sysex,      // a system-exclusive message: sysex, size bytes
        parameter,  // a parameter change: index, value in the control's own units
    };

    uint32_t frame = 0;  // from the block's first frame
    Type type = Type::midi;
    uint8_t midi[3] = {0, 0, 0};
    int32_t index = -1;                   // parameter
    int32_t size = 0;                     // sysex bytes
    const unsigned char* sysex = nullptr; // valid until the processing call returns
    double value = 0.0;                   // parameter

    // A channel message of `size` bytes; missing bytes read as 0, extra
    // ones are ignored.
    static BlockEvent midi_message(uint32_t frame, const unsigned char* bytes, int size)
    {
        BlockEvent event;
        event.frame = frame;
        for (int i = 0; i < size && i < 3; ++i) event.midi[i] = bytes[i];
        return event;
    }
    static BlockEvent sysex_message(uint32_t frame, const unsigned char* data, int32_t size)
    {
        BlockEvent event;
        event.frame = frame;
        event.type = Type::sysex;
        event.sysex = data;
        event.size = size;
        return event;
    }
    static BlockEvent parameter_change(uint32_t frame, int32_t index, double value)
    {
        BlockEvent event;
        event.frame = frame;
        event.type = Type::parameter;
        event.index = index;
        event.value = value;
        return event;
    }
};
