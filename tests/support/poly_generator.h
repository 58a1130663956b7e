#pragma once

#include "dsp.h"
#include "meta.h"
#include "ui.h"

// A small polyphonic generator for the layer's tests: 8 voices, the voice
// controls "freq", "gain" and "gate", a master "Gain", a check button driven
// by controller 64 and an output bargraph "level" (gate x gain of the block).
// Each voice renders gate x gain x Gain x sin(phase) on both channels.
class mydsp : public dsp {
public:
    int sample_rate;
    float freq, gain, gate, volume, sustain, level;
    float phase;

    int getNumInputs() override { return 0; }
    int getNumOutputs() override { return 2; }
    int getInputRate(int) override { return -1; }
    int getOutputRate(int channel) override { return channel == 0 || channel == 1 ? 1 : -1; }
    int getSampleRate() override { return sample_rate; }
    void init(int rate) override { instanceInit(rate); }
    void instanceInit(int rate) override
    {
        instanceConstants(rate);
        instanceResetUserInterface();
        instanceClear();
    }
    void instanceConstants(int rate) override { sample_rate = rate; }
    void instanceResetUserInterface() override
    {
        freq = 440.0f;
        gain = 0.5f;
        gate = 0.0f;
        volume = 1.0f;
        sustain = 0.0f;
    }
    void instanceClear() override
    {
        phase = 0.0f;
        level = 0.0f;
    }
    dsp* clone() override { return new mydsp(); }
    void metadata(Meta* m) override;
    void buildUserInterface(UI* ui) override;
    void compute(int count, float** inputs, float** outputs) override;
};
