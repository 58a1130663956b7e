/*
 * Recognises a scale/octave tuning message and converts it to a channel mask and twelve semitone
 * offsets. All checks come before the first write to the result, so a refused message leaves it as
 * it was.
 */
#include "octave_tuning_message.h"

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

bool decode_octave_tuning(const unsigned char* data, int size, OctaveTuningMessage* out)
{
    if (!data || size < 2) return false;

    const unsigned char* m = data;
    int len = size;
    if (data[0] == sysex_start) {
        m = data + 1;
        // A framed 21-byte message and a 20-byte one lacking its end byte both leave 19.
        len = data[size - 1] == sysex_end ? size - 2 : size - 1;
    }

    // The length decides the form before any byte past the framing is read.
    const bool one_byte = len == length_1byte && m[3] == octave_1byte;
    const bool two_byte = len == length_2byte && m[3] == octave_2byte;
    if (!one_byte && !two_byte) return false;
    if (m[0] != non_real_time && m[0] != real_time) return false;
    if (m[2] != tuning_standard) return false;

    out->real_time = m[0] == real_time;
    // m[4] bits 0-1: channels 14-15; m[5]: 7-13; m[6]: 0-6.
    out->channel_mask = ((unsigned{m[4]} << 14) | (unsigned{m[5]} << 7) | unsigned{m[6]}) & 0xFFFFu;
    for (int i = 0; i < 12; ++i) {
        // In the short form 64 means no offset and 0 means -0.64. In the long form the bytes 0x60
        // 0x00 give 12288, less 8192 is 4096, so +0.5.
        const double offset = one_byte
                                  ? (m[7 + i] - 64) * 0.01
                                  : (static_cast<int>((unsigned{m[7 + 2 * i]} << 7) | m[8 + 2 * i]) - 8192) *
                                        (1.0 / 8192);
        out->offsets[i] = static_cast<float>(offset);
    }
    return true;
}

bool is_framed_octave_tuning(const unsigned char* data, int size)
{
    // The decoder also takes unframed data, so both framing bytes are required here; the decoded
    // result is discarded.
    OctaveTuningMessage message;
    return data && size >= 2 && data[0] == sysex_start && data[size - 1] == sysex_end &&
           decode_octave_tuning(data, size, &message);
}
