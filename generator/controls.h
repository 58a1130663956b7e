#pragma once

// The control stage: one-pole smoothers toward each control, the pitch glide
// and the attack/release envelope, all at about 1000 frames or the envelope's
// own time.
//
// The grouping of every product below is deliberate: the generator's output
// is reproducible to the bit.

#include <math.h>

namespace stages {

// Control smoothers and the pitch glide: one-pole, about 1000 frames.
constexpr float smoothing_pole = 0.999f;
constexpr float smoothing_gain = 0.001f;

// A smoother's step toward `target` = smoothing_gain times the control. Works
// on a float or on a vector of several smoothers.
template <typename T>
inline T smooth(T value, T target)
{
    return value * smoothing_pole + target;
}

// The pitch in Hz: glides toward "freq", jumps to it when the gate changes
// to anything but 0. 1 - 0.999 is rounded in single precision.
inline float glide_pitch(float pitch, float target_hz, float gate, float previous_gate)
{
    const float keep = (gate == previous_gate || gate == 0.0f) ? 1.0f : 0.0f;
    return (pitch * smoothing_pole) * keep + (1.0f - keep * smoothing_pole) * target_hz;
}

// The envelope's time constant in s: attack "Torque" s (smoothed) while the
// gate is above 0, release 0.5 s; tau = T / 6.91 covers 60 dB in T.
inline float envelope_tau(float gate, float torque)
{
    return gate > 0.0f ? torque * 0.1447178f : 0.072358899f;
}

// Envelope pole for a time constant tau in s. A tau too small to divide by
// gives an immediate step.
inline float envelope_pole(float tau, float inv_rate)
{
    return fabsf(tau) < 1.1920929e-07f ? 0.0f : expf(-(inv_rate / tau));
}

// The envelope's step toward 1 while the gate is above 0, toward 0 after.
inline float envelope_step(float env, float pole, float gate)
{
    const float gate_on = gate > 0.0f ? 1.0f : 0.0f;
    return (1.0f - pole) * gate_on + pole * env;
}

}  // namespace stages
