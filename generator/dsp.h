#pragma once

class UI;
struct Meta;

// A sound generator: controls described through UI, metadata through Meta,
// audio rendered block by block through compute.
class dsp {
public:
    virtual ~dsp() {}
    virtual int getNumInputs() = 0;
    virtual int getNumOutputs() = 0;
    virtual void buildUserInterface(UI* ui) = 0;
    virtual int getSampleRate() = 0;
    virtual void init(int sample_rate) = 0;
    virtual void instanceInit(int sample_rate) = 0;
    virtual void instanceConstants(int sample_rate) = 0;
    virtual void instanceResetUserInterface() = 0;
    virtual void instanceClear() = 0;
    virtual dsp* clone() = 0;
    virtual void metadata(Meta* m) = 0;
    virtual void compute(int count, float** inputs, float** outputs) = 0;
    // The time stamp is not used: renders exactly as the three-argument form.
    virtual void compute(double /*time_stamp*/, int count, float** inputs, float** outputs)
    {
        compute(count, inputs, outputs);
    }
    virtual int getInputRate(int channel) = 0;
    virtual int getOutputRate(int channel) = 0;
};
