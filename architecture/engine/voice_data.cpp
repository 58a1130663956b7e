/*
 * Puts the voice bookkeeping into its resting state and turns a note into a frequency. The
 * constructor ends in reset_queues, which also serves later changes of the voice count and leaves
 * tuning and bend as they are.
 */
#include "voice_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fatal_check.h"

VoiceData::VoiceData(int voice_limit) : free_queue(voice_limit), used_queue(voice_limit)
{
    note_info.allocate(static_cast<size_t>(voice_limit));
    lastgate.allocate(static_cast<size_t>(voice_limit));
    ORVEK_CHECK(note_info && lastgate);
    for (int ch = 0; ch < 16; ++ch) {
        pitch_bend[ch] = channel_tune[ch] = fine_tune[ch] = coarse_tune[ch] = 0.0f;
        bend_range[ch] = 2.0f;
        std::fill(std::begin(octave_tuning[ch]), std::end(octave_tuning[ch]), 0.0f);
    }
    reset_queues(voice_limit);
}

void VoiceData::reset_queues(int nvoices)
{
    // Filling bytes with -1 works because the elements are int8_t.
    std::memset(note_voice, -1, sizeof note_voice);
    free_queue.clear();
    for (int i = 0; i < nvoices; ++i) free_queue.push_back(i);
    n_free = nvoices;
    used_queue.clear();
    n_used = 0;
    pending_off.clear();
}

float VoiceData::voice_pitch(uint8_t ch, int8_t note) const
{
    const float x = static_cast<float>(note) + channel_tune[ch] + octave_tuning[ch][note % 12] + pitch_bend[ch];
    // Note 69 without offsets gives y = 0 and 440 Hz; note 81 gives y = 1 and 880 Hz.
    const double y = (static_cast<double>(x) + -69.0) * (1.0 / 12.0);
    return static_cast<float>(std::exp2(y) * 440.0);
}
