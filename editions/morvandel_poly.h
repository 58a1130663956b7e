#pragma once

#include "dsp.h"
#include "grouped_dsp.h"
#include "mydsp.h"
#include "resting_dsp.h"

// The polyphonic edition: the generator as it is, with metadata that asks
// the plug-in layer for 8 voices and names the edition. Every voice is one
// of these; notes set its "freq" and "gate". It tells the engine when it
// rests and renders voices side by side, as the generator does.
class morvandel_poly : public dsp, public resting_dsp, public grouped_dsp {
public:
    int getNumInputs() override { return voice.getNumInputs(); }
    int getNumOutputs() override { return voice.getNumOutputs(); }
    void buildUserInterface(UI* ui) override { voice.buildUserInterface(ui); }
    int getSampleRate() override { return voice.getSampleRate(); }
    void init(int sample_rate) override { voice.init(sample_rate); }
    void instanceInit(int sample_rate) override { voice.instanceInit(sample_rate); }
    void instanceConstants(int sample_rate) override { voice.instanceConstants(sample_rate); }
    void instanceResetUserInterface() override { voice.instanceResetUserInterface(); }
    void instanceClear() override { voice.instanceClear(); }
    dsp* clone() override { return new morvandel_poly(); }
    void metadata(Meta* m) override;
    void compute(int count, float** inputs, float** outputs) override { voice.compute(count, inputs, outputs); }
    int getInputRate(int channel) override { return voice.getInputRate(channel); }
    int getOutputRate(int channel) override { return voice.getOutputRate(channel); }
    bool rests() override { return voice.rests(); }
    int group_width() override { return voice.group_width(); }
    void compute_group(int size, grouped_dsp* const* group, int count, float** inputs,
                       float** const* outputs) override;

    mydsp voice{};
};
