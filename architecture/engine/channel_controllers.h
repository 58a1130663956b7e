#pragma once

#include <cstdint>

// Per MIDI channel (0 .. 15): the selected registered parameter (controllers
// 101/100) and the data entry bytes (controllers 6/38, stepped by 96/97).
struct ChannelControllers {
    static constexpr uint8_t no_parameter = 127;

    uint8_t rpn_param_msb[16];
    uint8_t rpn_param_lsb[16];
    uint8_t data_entry_msb[16];
    uint8_t data_entry_lsb[16];

    ChannelControllers()
    {
        for (uint8_t ch = 0; ch < 16; ++ch) reset(ch);
    }

    // No parameter selected, data entry 0: the state after construction and
    // after controller 121 (reset all controllers).
    void reset(uint8_t ch)
    {
        rpn_param_msb[ch] = rpn_param_lsb[ch] = no_parameter;
        data_entry_msb[ch] = data_entry_lsb[ch] = 0;
    }
};
