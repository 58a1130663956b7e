#pragma once

#include <cstdint>

#include "mydsp.h"  // the lists of its histories; nothing else

// The generator's chain evaluated the straightforward way: one frame at a
// time, every coefficient recomputed in every frame, every history shifted at
// the end of every frame, in exactly the order the arithmetic is defined.
// Written apart from mydsp (it shares no code with it), it is the model the
// optimised mydsp::compute must match bit for bit (of mydsp it takes only
// the lists that name the histories), and the baseline the
// benchmarks measure it against.
//
// Build it like the generator: single precision, no fast-math, no
// contraction (link orvek_strict_float).
class reference_generator {
public:
    // The sixteen controls, in the byte order of their labels.
    enum control : int {
        ctrl_value_in,
        notch_freq,
        notch_gain,
        hardness,
        hp_freq,
        hp_tracking,
        hp_q,
        lp_freq,
        lp_tracking,
        lp_q,
        notch_q,
        torque,
        freq,
        gate,
        index,
        ratio,
        control_count
    };
    static const char* const labels[control_count];
    static const float initial_values[control_count];  // gate 0
    static const float minimum_values[control_count];  // gate 0
    static const float maximum_values[control_count];  // gate 1

    // Histories as the generator's data model names them, from its lists:
    // [0] this frame, [1] (and [2]) the frames before.
    struct histories {
#define REFERENCE_SMOOTHED(name) float name##_s[2];
#define REFERENCE_SECTION(name) \
    float name##_l[2];          \
    float name##_r[2];
#define REFERENCE_HISTORY(type, name, frames) type name[frames];
        MYDSP_SMOOTHED_CONTROLS(REFERENCE_SMOOTHED)
        MYDSP_FILTER_SECTIONS(REFERENCE_SECTION)
        MYDSP_HISTORIES(REFERENCE_HISTORY)
#undef REFERENCE_HISTORY
#undef REFERENCE_SECTION
#undef REFERENCE_SMOOTHED
    };

    float controls[control_count];
    histories state;

    // Constants for the rate, controls at their initial values, histories 0.
    void init(int rate);
    // Renders count frames; controls are read once, at the start.
    void compute(int count, float* left, float* right);

private:
    float inv_rate_ = 0.0f;
    float two_pi_over_rate_ = 0.0f;
    float pi_over_rate_ = 0.0f;
    float knee_pole_ = 0.0f;
    float knee_weight_ = 0.0f;
    float attack_pole_ = 0.0f;
    float release_pole_ = 0.0f;
};

// The control sequences of the benchmarks, also rendered by the equality
// test. Each sets `controls` (indexed by reference_generator::control) for
// one block; a caller copies them into the generator before rendering it.
namespace reference_scenario {

// Gate on, every other control at its initial value.
void held_note(float* controls);

// The gate toggles every 250 ms, starting on at frame 0, and "freq" takes a
// new value at every note start; the other controls keep their values. The
// gate of a block is the one in effect at its first frame.
void pattern(int rate, long first_frame, float* controls);

// Every control at a new in-range value for block number `block`. The filter
// corners and their tracking stay in the part of their ranges that keeps both
// corners below 20 kHz, so that the filters stay finite.
void automation(long block, float* controls);

// Every control at a value drawn for block number `block` from its range,
// widened by `margin` times the range's span on either side (0: in range).
// Corners past half the rate soon drive the filters to inf and NaN.
void random_controls(long block, float* controls, float margin);

}  // namespace reference_scenario
