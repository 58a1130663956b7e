#include "engine.h"

namespace {

constexpr unsigned char sysex_start = 0xF0;
constexpr unsigned char sysex_end = 0xF7;
constexpr unsigned char non_real_time = 0x7E;
constexpr unsigned char real_time = 0x7F;
constexpr unsigned char tuning_standard = 0x08;
constexpr unsigned char octave_1byte = 0x08;
constexpr unsigned char octave_2byte = 0x09;
constexpr int length_1byte = 19;  // without the framing bytes
constexpr int length_2byte = 31;

}  // namespace

// audio thread, while processing; or a host parameter/chunk call that selects
// a stored tuning. Voice mode only. Reads no more than `size` bytes.
void VSTPlugin::process_sysex(unsigned char* data, int size)
{
    if (!data || size < 2) return;

    const unsigned char* m = data;
    int len = size;
    if (data[0] == sysex_start) {
        m = data + 1;
        len = data[size - 1] == sysex_end ? size - 2 : size - 1;
    }

    // The length decides the form before any byte past the framing is read.
    const bool one_byte = len == length_1byte && m[3] == octave_1byte;
    const bool two_byte = len == length_2byte && m[3] == octave_2byte;
    if (!one_byte && !two_byte) return;
    if (m[0] != non_real_time && m[0] != real_time) return;
    if (m[2] != tuning_standard) return;  // m[1], the device ID, is not examined

    // m[4] bits 0-1: channels 14-15; m[5]: 7-13; m[6]: 0-6.
    const unsigned mask = (unsigned{m[4]} << 14) | (unsigned{m[5]} << 7) | unsigned{m[6]};

    for (int i = 0; i < 12; ++i) {
        // Offsets in semitones; tuning bytes are not range-checked, larger
        // bytes only give larger offsets.
        const double offset = one_byte
                                  ? (m[7 + i] - 64) * 0.01
                                  : (static_cast<int>((unsigned{m[7 + 2 * i]} << 7) | m[8 + 2 * i]) - 8192) *
                                        (1.0 / 8192);
        const float g = static_cast<float>(offset);
        for (int c = 0; c < 16; ++c)
            if (mask & (1u << c)) vd->octave_tuning[c][i] = g;
    }

    if (m[0] == real_time)
        for (uint8_t c = 0; c < 16; ++c)
            if (mask & (1u << c)) update_voices(c);
}
