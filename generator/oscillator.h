#pragma once

// The quadrature oscillators: a cosine and sine pair turned by one phase
// step a frame. The step is given as t = tan(pi f / rate) for a frequency f
// in Hz; the turn by 2 atan(t) is exact in the pair's magnitude up to
// rounding, whatever f.
//
// The grouping of every product below is deliberate: the generator's output
// is reproducible to the bit.

namespace stages {

// An oscillator's cosine and sine component.
struct quadrature {
    float c;
    float s;
};

// Turns the pair by 2 atan(t). The first frame's impulse starts a unit
// cosine; later frames add 0, which still turns a -0 into +0.
inline void rotate(quadrature& q, float t, float impulse)
{
    const float x = q.c + impulse;
    const float u = ((x - q.s * t) * t) / (t * t + 1.0f);
    const float s = (u + u) + q.s;
    q = {x - (q.s + s) * t, s};
}

// The modulator's phase step: "ratio" times the swept pitch, in radians
// over two (pi_over_rate = pi / rate).
inline float modulator_step_argument(float ratio, float sweep_hz, float pi_over_rate)
{
    return (ratio * pi_over_rate) * sweep_hz;
}

// The carrier's: the swept pitch deviated by "index" Hz times the
// modulator's sine.
inline float carrier_step_argument(float index, float modulator_sine, float sweep_hz, float pi_over_rate)
{
    return (index * modulator_sine + sweep_hz) * pi_over_rate;
}

}  // namespace stages
