#pragma once

// The two resonant filters of each channel: Korg 35 high-pass and low-pass
// structures in zero-delay-feedback form. Each is three trapezoidal one-pole
// sections whose feedback loop is solved in closed form. The coefficients are
// computed once per frame and shared by both channels; a channel step only
// multiplies and adds. State arrays are histories: [1] is read (previous
// frame), [0] is written; the caller advances them at the end of the frame.
// A channel step works on any value type with the float operators: a float
// for one channel, or a vector of both channels' values, whose lanes see
// exactly the operations a float would. The coefficients are floats (F) for
// one voice, or vectors of several voices' coefficients for a vector of
// their values.
//
// The grouping of every product below is deliberate: the generator's output
// is reproducible to the bit.

#include <math.h>

namespace stages {

// 2 / (10 - 0.707): the loop feedback runs from 0 at Q 0.707 to 2 (self-
// oscillation) at Q 10, negative below Q 0.707.
constexpr float resonance_scale = 0.21521576f;

// Integrator gain g = tan(pi * fc / rate) for the corner
// fc = 2 * 10^(3x + 1) Hz, x = freq + 0.0005 * tracking * pitch_hz: the
// normalised freq 0..1 spans 20 Hz..20 kHz. Not limited: past half the rate
// g follows the tangent through its pole. The argument of the tangent comes
// apart so that several corners can take their tangents together.
inline float cutoff_argument(float freq, float tracking, float pitch_hz, float two_pi_over_rate)
{
    return exp10f((tracking * 0.0005f * pitch_hz + freq) * 3.0f + 1.0f) * two_pi_over_rate;
}

inline float cutoff_gain(float freq, float tracking, float pitch_hz, float two_pi_over_rate)
{
    return tanf(cutoff_argument(freq, tracking, pitch_hz, two_pi_over_rate));
}

template <typename F>
struct highpass_coefficients_of {
    F g;
    F inv_one_plus_g;  // 1 / (1 + g)
    F section_gain;    // g / (1 + g), the one-pole's share of the input
    F q_excess;        // Q - 0.707
    F loop_solve;      // 1 / (1 - K a (1 - a)): closes the feedback loop
};
using highpass_coefficients = highpass_coefficients_of<float>;

// From the integrator gain g.
inline highpass_coefficients highpass_from_gain(float g, float q)
{
    highpass_coefficients c;
    c.g = g;
    c.inv_one_plus_g = 1.0f / (1.0f + c.g);
    c.section_gain = c.g * c.inv_one_plus_g;
    c.q_excess = q - 0.707f;
    c.loop_solve =
        1.0f / (1.0f + (((c.g * c.q_excess) * c.inv_one_plus_g) * resonance_scale) * (c.section_gain - 1.0f));
    return c;
}

inline highpass_coefficients make_highpass(float freq, float tracking, float q, float pitch_hz,
                                           float two_pi_over_rate)
{
    return highpass_from_gain(cutoff_gain(freq, tracking, pitch_hz, two_pi_over_rate), q);
}

// s1, s2: the two sections inside the loop; s3: the input section.
template <typename T, typename F>
inline __attribute__((always_inline)) T highpass_step(const highpass_coefficients_of<F>& c, T x, T (&s1)[2],
                                                       T (&s2)[2], T (&s3)[2])
{
    const F g = c.g;
    const F a = c.section_gain;
    const T input_hp = x - s3[1];
    const T loop_in = (s1[1] - input_hp * g - s2[1] * a) * c.inv_one_plus_g + input_hp;
    const T feedback = ((c.q_excess * c.loop_solve) * resonance_scale) * loop_in;
    const T s2_step = (feedback - s2[1]) * a;
    s1[0] = 2.0f * ((((-s2[1]) - s1[1]) + feedback - s2_step) * a) + s1[1];
    s2[0] = 2.0f * s2_step + s2[1];
    s3[0] = 2.0f * ((input_hp * g) * c.inv_one_plus_g) + s3[1];
    return loop_in * c.loop_solve;
}

template <typename F>
struct lowpass_coefficients_of {
    F g;
    F inv_one_plus_g;         // 1 / (g + 1)
    F section_gain;           // g / (g + 1)
    F feedback;               // K = 0.21521576 (Q - 0.707)
    F feedback_through_loop;  // (1 - a) K
    F loop_solve;             // 1 / (1 - K a (1 - a))
};
using lowpass_coefficients = lowpass_coefficients_of<float>;

// From the integrator gain g.
inline lowpass_coefficients lowpass_from_gain(float g, float q)
{
    lowpass_coefficients c;
    c.g = g;
    c.inv_one_plus_g = 1.0f / (c.g + 1.0f);
    c.section_gain = c.g * c.inv_one_plus_g;
    const float one_minus_a = 1.0f - c.section_gain;
    const float q_excess = q - 0.707f;
    c.feedback = resonance_scale * q_excess;
    c.feedback_through_loop = one_minus_a * c.feedback;
    c.loop_solve = 1.0f / (1.0f - ((q_excess * c.inv_one_plus_g) * resonance_scale) * (one_minus_a * c.g));
    return c;
}

inline lowpass_coefficients make_lowpass(float freq, float tracking, float q, float pitch_hz,
                                         float two_pi_over_rate)
{
    return lowpass_from_gain(cutoff_gain(freq, tracking, pitch_hz, two_pi_over_rate), q);
}

// t1: the output section, t2: the high-pass section in the feedback path,
// t3: the input section.
template <typename T, typename F>
inline __attribute__((always_inline)) T lowpass_step(const lowpass_coefficients_of<F>& c, T x, T (&t1)[2],
                                                      T (&t2)[2], T (&t3)[2])
{
    const F g = c.g;
    const F G = c.inv_one_plus_g;
    const T input_step = (x - t3[1]) * g;
    const T loop_in = ((t3[1] - t2[1] * G) + (c.feedback_through_loop * t1[1] + input_step) * G) * c.loop_solve;
    const T t1_step = ((loop_in - t1[1]) * g) * G;
    const T y = t1_step + t1[1];
    t1[0] = 2.0f * t1_step + t1[1];
    t2[0] = 2.0f * (((c.feedback * y - t2[1]) * g) * G) + t2[1];
    t3[0] = 2.0f * (input_step * G) + t3[1];
    return y;
}

}  // namespace stages
