#pragma once

#include <orvek_generator.h>

// StereoDrive: a stereo drive effect. Each channel is driven into a tanh
// saturation, smoothed by a one-pole low-pass ("Tone"), mixed with the dry
// input ("Mix") and scaled ("Output"); the meter "Level" shows the block's
// output peak.
//
// orvek::generator supplies the bookkeeping (rates, init and its steps,
// controls reset to their initial values, clone); the class writes its
// description, its state at rest and compute. Every field is zero when the
// plug-in layer makes an instance, and init(rate) comes before compute.
class stereo_drive : public orvek::generator<stereo_drive> {
public:
    static constexpr int num_inputs = 2, num_outputs = 2;

    void metadata(Meta* m) override;
    void buildUserInterface(UI* ui) override;
    void instanceClear() override;
    void compute(int count, float** inputs, float** outputs) override;

private:
    // Controls.
    float drive_db;     // gain into the saturation, 0 .. 36 dB
    float tone_hz;      // low-pass corner, 200 .. 20000 Hz
    float mix_percent;  // share of the driven signal, 0 .. 100 %
    float output_db;    // output gain, -24 .. 12 dB
    // The meter: the last block's output peak, -60 .. 6 dB.
    float level_db;
    // Each channel's low-pass memory.
    float tone_state[2];
};
