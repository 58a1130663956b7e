#include "engine.h"
#include "octave_tuning_message.h"

// [audio-thread] while processing; or the audio thread applying a tuning that
// a host call selected. Voice mode only. Reads no more than `size` bytes.
void VSTPlugin::process_sysex(const unsigned char* data, int size)
{
    OctaveTuningMessage message;
    if (!decode_octave_tuning(data, size, &message)) return;

    for (int c = 0; c < 16; ++c)
        if (message.channel_mask & (1u << c))
            std::copy(std::begin(message.offsets), std::end(message.offsets), vd->octave_tuning[c]);

    if (message.real_time)
        for (uint8_t c = 0; c < 16; ++c)
            if (message.channel_mask & (1u << c)) update_voices(c);
}
