#pragma once

#include <cstdint>

#include "block_mechanics.h"
#include "dsp.h"
#include "filters.h"
#include "grouped_dsp.h"
#include "meta.h"
#include "output_stage.h"
#include "resting_dsp.h"
#include "ui.h"

// The Morvandel_42qx tone: a frequency-modulated quadrature oscillator pair
// under an attack/release envelope, per channel through a Korg 35 high-pass
// and low-pass pair, tanh saturation and a peaking equaliser, then a shared
// fixed compressor. Left carries the carrier's cosine, right its sine.
//
// No user-provided constructor: `new mydsp()` (or `mydsp{}`) zeroes every
// field, which is the "created, not yet initialised" state. All fields are
// plain values and public: they are the generator's data model. A history
// holds [0] = this frame, [1] = the previous one ([2] = the one before, for
// three elements). Control cells are written by the caller between blocks
// only.
//
// The fields of a family are declared by its list, so that whatever visits
// them all (clearing, the passes' load and store, tests) visits the list.

// Smoothed controls: the cell `name` and its smoother's history `name_s`.
#define MYDSP_SMOOTHED_CONTROLS(X)                                                                  \
    X(notch_freq)  /* "FreqNotch", Hz */                                                            \
    X(lp_freq)     /* "Low Pass Freq", 0..1 over 20 Hz..20 kHz */                                   \
    X(lp_tracking) /* "Low Pass Keyboard Tracking" */                                               \
    X(torque)      /* "Torque", attack time in s */                                                 \
    X(ratio)       /* "ratio" */                                                                    \
    X(index)       /* "index", peak deviation in Hz */                                              \
    X(hp_freq)     /* "High Pass Freq" */                                                           \
    X(hp_tracking) /* "High Pass Keyboard Tracking" */                                              \
    X(hp_q)        /* "High Pass Q" */                                                              \
    X(lp_q)        /* "Low Pass Q" */                                                               \
    X(hardness)    /* "Harhdness", saturation drive */                                              \
    X(notch_q)     /* "Q" */                                                                        \
    X(notch_gain)  /* "Gain", linear */

// Filter sections, each a history per channel: `name_l` and `name_r`.
#define MYDSP_FILTER_SECTIONS(X) X(hp1) X(hp2) X(hp3) X(lp1) X(lp2) X(lp3)

// Every other history: X(type, name, frames).
#define MYDSP_HISTORIES(X)                                                                          \
    X(int32_t, started, 2) /* first-frame flag */                                                   \
    X(float, gate_hist, 2)                                                                          \
    X(float, pitch_s, 2) /* Hz */                                                                   \
    X(float, env, 2)                                                                                \
    X(float, mod_cos, 2)                                                                            \
    X(float, mod_sin, 2)                                                                            \
    X(float, car_cos, 2)                                                                            \
    X(float, car_sin, 2)                                                                            \
    X(float, eq_l, 3)                                                                               \
    X(float, eq_r, 3)                                                                               \
    X(float, level_env, 2)                                                                          \
    X(float, gr_db, 2) /* 0 or below */

namespace mydsp_caches {

// Results that the passes reuse for as long as their inputs keep their bits,
// across blocks; they never change what compute gives.
struct caches {
    block::reused<float, 1> envelope_pole;
    block::reused<float, 1> modulator_step;
    block::reused<stages::highpass_coefficients, 4> highpass;
    block::reused<stages::lowpass_coefficients, 4> lowpass;
    block::reused<stages::peaking_eq_coefficients, 3> equaliser;
    block::reused<float, 1> compressor_gain;
};

// A state in which compute leaves out most of its work, for as long as the
// controls keep their bits (and the floating-point mode its own): still
// (nothing changes, the output is zero) or turning (the carrier turns and
// the equaliser and compressor move, nothing before them). See rest.h.
struct rest {
    int32_t reached;          // rest::kind
    uint32_t controls[16];
    uint32_t float_mode;
    float output[2];          // still: the bits of the frames it gives
    float carrier_step;       // turning: the carrier's tangent step
    float saturated[2];       // turning: the equaliser's input, left and right
    int32_t frames_to_check;  // before the next look for a rest
};

}  // namespace mydsp_caches

class mydsp : public dsp, public resting_dsp, public grouped_dsp {
public:
    // Constants for the rate.
    int32_t sample_rate;     // as last given, not clamped
    float clamped_rate;      // 1 ... 192000
    float inv_rate;
    float two_pi_over_rate;
    float pi_over_rate;
    float knee_pole;         // gain-change smoothing, 0.4 ms
    float knee_weight;       // 1 - knee_pole
    float attack_pole;       // level follower while rising, 0.8 ms
    float release_pole;      // level follower while falling, 0.5 s
    int32_t lane_math;       // lanes::available: which lane replicas follow this machine's library

    // Control cells read as they are.
    float ctrl_value_in;     // "Ctrl Value IN (Ctrl 1)", 0..127
    float freq;              // "freq", Hz
    float gate;              // "gate"

#define MYDSP_DECLARE_SMOOTHED(name) \
    float name;                      \
    float name##_s[2];
    MYDSP_SMOOTHED_CONTROLS(MYDSP_DECLARE_SMOOTHED)
#undef MYDSP_DECLARE_SMOOTHED

#define MYDSP_DECLARE_SECTION(name) \
    float name##_l[2];              \
    float name##_r[2];
    MYDSP_FILTER_SECTIONS(MYDSP_DECLARE_SECTION)
#undef MYDSP_DECLARE_SECTION

#define MYDSP_DECLARE_HISTORY(type, name, frames) type name[frames];
    MYDSP_HISTORIES(MYDSP_DECLARE_HISTORY)
#undef MYDSP_DECLARE_HISTORY

    mydsp_caches::caches caches;
    mydsp_caches::rest rest;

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
    // Audio thread: allocates nothing, takes no locks, calls nothing that
    // can block, uses up to about 32 KB of stack (a look for a rest renders
    // a frame on copies).
    void compute(int count, float** inputs, float** outputs) override;
    using dsp::compute;
    int getInputRate(int channel) override;
    int getOutputRate(int channel) override;
    // At a still rest whose output is +0: compute would change nothing.
    bool rests() override;
    // Four voices, or eight where the processor has AVX2 and the lane
    // replicas follow this machine's library.
    int group_width() override;
    // The members whose blocks run the whole chain side by side, and those
    // in a turning rest side by side, the others by their own compute.
    // Audio thread, like compute; up to about 64 KB of stack.
    void compute_group(int size, grouped_dsp* const* group, int count, float** inputs,
                       float** const* outputs) override;

private:
    // A block of count > 0 frames at a rest, settling silently or with its
    // first frame apart, rendered: false, with nothing rendered, when the
    // block runs the whole chain instead.
    bool quiet_block(int count, float* left, float* right);
    // A block through the whole chain, after quiet_block found it is one.
    void whole_block(int count, float* left, float* right);
    // After a block of count frames rendered in the passes: the look for a
    // rest when it is due.
    void end_block(int count, const float* left, const float* right);
};
