#pragma once

#include <cstdint>

#include "dsp.h"
#include "meta.h"
#include "ui.h"

// The Morvandel_42qx tone: a frequency-modulated quadrature oscillator pair
// under an attack/release envelope, per channel through a Korg 35 high-pass
// and low-pass pair, tanh saturation and a peaking equaliser, then a shared
// fixed compressor. Left carries the carrier's cosine, right its sine.
//
// No user-provided constructor: `new mydsp()` zeroes every field, which is
// the "created, not yet initialised" state. All fields are plain values and
// public: they are the generator's data model. A history holds [0] = this
// frame, [1] = the previous one ([2] = the one before, for three elements).
// Control cells are written by the caller between blocks only.
class mydsp : public dsp {
public:
    int32_t sample_rate;     // as last given, not clamped
    float clamped_rate;      // 1 ... 192000
    float two_pi_over_rate;
    float notch_freq;        // "FreqNotch", Hz
    int32_t started[2];      // first-frame flag
    float notch_freq_s[2];
    float lp_freq;           // "Low Pass Freq", 0..1 over 20 Hz..20 kHz
    float lp_freq_s[2];
    float freq;              // "freq", Hz
    float gate;              // "gate"
    float gate_hist[2];
    float pitch_s[2];        // Hz
    float lp_tracking;       // "Low Pass Keyboard Tracking"
    float lp_tracking_s[2];
    float ctrl_value_in;     // "Ctrl Value IN (Ctrl 1)", 0..127
    float torque;            // "Torque", attack time in s
    float torque_s[2];
    float inv_rate;
    float env[2];
    float pi_over_rate;
    float ratio;             // "ratio"
    float ratio_s[2];
    float mod_cos[2];
    float mod_sin[2];
    float index;             // "index", peak deviation in Hz
    float index_s[2];
    float car_cos[2];
    float car_sin[2];
    float hp_freq;           // "High Pass Freq"
    float hp_freq_s[2];
    float hp_tracking;       // "High Pass Keyboard Tracking"
    float hp_tracking_s[2];
    float hp_q;              // "High Pass Q"
    float hp_q_s[2];
    float hp1_l[2];
    float hp2_l[2];
    float hp3_l[2];
    float lp_q;              // "Low Pass Q"
    float lp_q_s[2];
    float lp1_l[2];
    float lp2_l[2];
    float lp3_l[2];
    float hardness;          // "Harhdness", saturation drive
    float hardness_s[2];
    float notch_q;           // "Q"
    float notch_q_s[2];
    float notch_gain;        // "Gain", linear
    float notch_gain_s[2];
    float eq_l[3];
    float knee_pole;         // gain-change smoothing, 0.4 ms
    float knee_weight;       // 1 - knee_pole
    float hp1_r[2];
    float hp2_r[2];
    float hp3_r[2];
    float lp1_r[2];
    float lp2_r[2];
    float lp3_r[2];
    float eq_r[3];
    float attack_pole;       // level follower while rising, 0.8 ms
    float release_pole;      // level follower while falling, 0.5 s
    float level_env[2];
    float gr_db[2];          // 0 or below

    // Instances share nothing: every operation is for the one thread that
    // currently owns the instance.
    int getNumInputs() override;
    int getNumOutputs() override;
    void buildUserInterface(UI* ui) override;
    int getSampleRate() override;
    void init(int rate) override;
    void instanceInit(int rate) override;
    void instanceConstants(int rate) override;
    void instanceResetUserInterface() override;
    void instanceClear() override;
    // A new zeroed instance, nothing copied; init it before compute.
    mydsp* clone() override;
    void metadata(Meta* m) override;
    // Control cells are read once, at the start of the block; inputs unused.
    // Audio thread: allocates nothing, takes no locks, uses about 6 KB of
    // stack.
    void compute(int count, float** inputs, float** outputs) override;
    using dsp::compute;
    int getInputRate(int channel) override;
    int getOutputRate(int channel) override;
};
