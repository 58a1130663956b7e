#pragma once

// The quadrature oscillators: a cosine and sine pair turned by one phase
// step a frame. The step is given as t = tan(pi f / rate) for a frequency f
// in Hz; the turn by 2 atan(t) is exact in the pair's magnitude up to
// rounding, whatever f.
//
// The grouping of every product below is deliberate: the generator's output
// is reproducible to the bit. The steps work on a float or on a vector of
// several voices' values (F), whose lanes see exactly the operations a float
// would; always inlined, so that no vector crosses a call.

namespace stages {

// An oscillator's cosine and sine component.
template <typename F>
struct quadrature_of {
    F c;
    F s;
};
using quadrature = quadrature_of<float>;

// Turns the pair by 2 atan(t). The first frame's impulse starts a unit
// cosine; later frames add 0, which still turns a -0 into +0.
template <typename F>
inline __attribute__((always_inline)) void rotate(quadrature_of<F>& q, F t, F impulse)
{
    const F x = q.c + impulse;
    const F u = ((x - q.s * t) * t) / (t * t + 1.0f);
    const F s = (u + u) + q.s;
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
template <typename F>
inline __attribute__((always_inline)) F carrier_step_argument(F index, F modulator_sine, F sweep_hz,
                                                               float pi_over_rate)
{
    return (index * modulator_sine + sweep_hz) * pi_over_rate;
}

}  // namespace stages
