/*
 * Computes a note's frequency from its channel's pitch state.
 */
#include "voice_data.h"

#include <cmath>

float VoiceData::voice_pitch(uint8_t ch, int8_t note) const
{
    const float x = static_cast<float>(note) + channel_tune[ch] + octave_tuning[ch][note % 12] + pitch_bend[ch];
    // Note 69 without offsets gives exponent 0, so 440 Hz.
    const double y = (static_cast<double>(x) + -69.0) * (1.0 / 12.0);
    return static_cast<float>(std::exp2(y) * 440.0);
}
