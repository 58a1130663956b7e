#pragma once

#include "dsp.h"
#include "meta.h"
#include "ui.h"

// StereoDrive: a stereo drive effect. Each channel is driven into a tanh
// saturation, smoothed by a one-pole low-pass ("Tone"), mixed with the dry
// input ("Mix") and scaled ("Output"); the meter "Level" shows the block's
// output peak.
//
// What a generator class provides:
// - it derives from dsp and implements its operations; `new stereo_drive()`
//   (every field zero) followed by init(rate) makes it ready at that rate;
// - buildUserInterface describes the controls, always in the same order:
//   each hands out a float field that compute reads (sliders, buttons) or
//   writes (bargraphs, shown to the host as meters); a declare() just before
//   a control gives it metadata ("unit", or "midi" "ctrl N" for a controller);
// - metadata names the plug-in: "name", "author", "version", "license" (and
//   "nvoices" for an instrument played by notes);
// - compute renders `count` frames from getNumInputs() input buffers into
//   getNumOutputs() output buffers, with no allocation, lock or I/O; every
//   channel runs at the host's rate (rate 1).
class stereo_drive : public dsp {
public:
    int getNumInputs() override { return 2; }
    int getNumOutputs() override { return 2; }
    int getInputRate(int channel) override { return channel == 0 || channel == 1 ? 1 : -1; }
    int getOutputRate(int channel) override { return channel == 0 || channel == 1 ? 1 : -1; }
    int getSampleRate() override { return sample_rate; }

    void init(int rate) override { instanceInit(rate); }
    void instanceInit(int rate) override;
    void instanceConstants(int rate) override;
    void instanceResetUserInterface() override;
    void instanceClear() override;
    dsp* clone() override { return new stereo_drive(); }

    void metadata(Meta* m) override;
    void buildUserInterface(UI* ui) override;
    void compute(int count, float** inputs, float** outputs) override;

private:
    int sample_rate;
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
