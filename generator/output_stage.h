#pragma once

// The end of each channel's chain: tanh saturation, a peaking equaliser
// (Audio EQ Cookbook bell, direct form II) and a fixed compressor
// (threshold -6 dB, 4:1, attack 0.8 ms, release 0.5 s) whose one gain both
// channels share. Histories: [1] and [2] are read, [0] is written; the caller
// advances them at the end of the frame. The equaliser's channel step works
// on a float or on a vector of both channels' values, as the filters' do;
// it, the level follower and the knee also on vectors of several voices'
// values with coefficients (F) of as many voices.
//
// The grouping of every product below is deliberate: the generator's output
// is reproducible to the bit.

#include <math.h>

#include <algorithm>

namespace stages {

inline float saturate(float hardness, float x)
{
    return tanhf(hardness * x);
}

// b0 = pb, b1 = a1 = m, b2 = nb, a2 = na; the division by a0 is ia0.
template <typename F>
struct peaking_eq_coefficients_of {
    F m;    // -2 cos(omega)
    F na;   // 1 - alpha / A
    F ia0;  // 1 / (1 + alpha / A)
    F nb;   // 1 - alpha A
    F pb;   // 1 + alpha A
};
using peaking_eq_coefficients = peaking_eq_coefficients_of<float>;

// centre_hz below 0 is taken as 0 (a flat response); q below 0.001 as 0.001
// and the linear centre gain below 0.00001 (-100 dB) as 0.00001, so neither
// division meets 0.
inline peaking_eq_coefficients make_peaking_eq(float centre_hz, float q, float linear_gain,
                                               float two_pi_over_rate)
{
    const float omega = std::max(centre_hz, 0.0f) * two_pi_over_rate;
    const float q_bounded = std::max(q, 0.001f);
    const float alpha = ((1.0f / q_bounded) * sinf(omega)) * 0.5f;
    const float amplitude = sqrtf(std::max(linear_gain, 0.00001f));
    peaking_eq_coefficients c;
    c.m = cosf(omega) * -2.0f;
    c.na = 1.0f - alpha / amplitude;
    c.ia0 = 1.0f / (1.0f + alpha / amplitude);
    c.nb = 1.0f - alpha * amplitude;
    c.pb = 1.0f + alpha * amplitude;
    return c;
}

// Returns the channel's unscaled output: the equalised value is the result
// times ia0, applied by the caller together with the compressor gain.
template <typename T, typename F>
inline __attribute__((always_inline)) T peaking_eq_step(const peaking_eq_coefficients_of<F>& c, T x, T (&w)[3])
{
    const T shared = c.m * w[1];
    w[0] = x - (c.na * w[2] + shared) * c.ia0;
    return (c.nb * w[2] + shared) + c.pb * w[0];
}

// Level follower: a rise or an equal level takes the attack pole.
template <typename F>
inline __attribute__((always_inline)) F follow_level(F peak_sum, F previous_level, F attack_pole, F release_pole)
{
    const F pole = peak_sum >= previous_level ? attack_pole : release_pole;
    return (1.0f - pole) * peak_sum + pole * previous_level;
}

// Follower levels from 0 up to this one lie so far below the -6 dB threshold
// (at 0.5012) that max(20 log10f(level) + 6, 0) is exactly +0 for every float
// among them, as a test checks one by one: there the logarithm is skipped.
constexpr float quiet_level = 0.5f;

// The follower level in dB above the -6 dB threshold, 0 below it. A level of
// 0 gives log10 -inf, which the bound at 0 removes.
inline float over_threshold_db(float level)
{
    if (level >= 0.0f && level < quiet_level) return 0.0f;
    return std::max(20.0f * log10f(level) + 6.0f, 0.0f);
}

// Smoothed gain change in dB (0 or below) for a level over_db above the
// threshold: 4:1 above -6 dB (slope 1/4 - 1), through the knee one-pole.
template <typename F>
inline __attribute__((always_inline)) F knee_step(F over_db, F previous_db, float knee_pole, float knee_weight)
{
    return (knee_weight * -0.75f) * over_db + knee_pole * previous_db;
}

// The same for a follower level.
inline float gain_change_db(float level, float previous_db, float knee_pole, float knee_weight)
{
    return knee_step(over_threshold_db(level), previous_db, knee_pole, knee_weight);
}

// No make-up gain: at most 1.
inline float gain_from_db(float gain_db)
{
    return exp10f(gain_db * 0.05f);
}

}  // namespace stages
