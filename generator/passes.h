#pragma once

// The passes of compute, each over the frames of one chunk. Every pass keeps
// its histories in locals and writes them back at the chunk's end, so that
// only its own recurrences tie one frame to the next and the processor can
// overlap the frames' independent work. Library functions of per-frame
// values are taken four at a time by the lane replicas (where they follow
// this machine's library), in loops of their own or four frames ahead of
// the recurrence that needs them.

#include <math.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "block_mechanics.h"
#include "controls.h"
#include "filters.h"
#include "lane_math.h"
#include "mydsp.h"
#include "oscillator.h"
#include "output_stage.h"
#include "voice_lanes.h"

namespace passes {

using block::chunk_frames;
using block::stereo;
using lanes::float4;

// The smoothed controls' slots in a frame, in their list's order.
enum smoothed_slot : int {
#define MYDSP_SLOT(name) slot_##name,
    MYDSP_SMOOTHED_CONTROLS(MYDSP_SLOT)
#undef MYDSP_SLOT
        smoothed_count
};
constexpr int smoothed_vectors = (smoothed_count + 3) / 4;

// What the control pass gives each frame for the passes after.
struct alignas(16) frame_controls {
    float smoothed[smoothed_vectors * 4];  // by smoothed_slot
    float pitch;                           // Hz
    float sweep;                           // pitch times envelope, Hz
    float amp;                             // envelope times input level
};

// tanf of count values, four at a time where the lanes follow the library;
// one value alone costs less as one call.
inline __attribute__((always_inline)) void tangents(const float* x, int count, float* out, bool lane_math)
{
    if (!lane_math || count == 1) {
        for (int k = 0; k < count; ++k) out[k] = tanf(x[k]);
        return;
    }
    for (int k = 0; k < count; k += 4) {
        const int m = std::min(4, count - k);
        if (m == 4) {
            // A whole vector: loaded and stored as one.
            float4 v;
            std::memcpy(&v, x + k, sizeof v);
            const float4 t = lanes::tan4(v);
            std::memcpy(out + k, &t, sizeof t);
            continue;
        }
        float4 v = lanes::splat(0.0f);
        for (int j = 0; j < m; ++j) v[j] = x[k + j];
        const float4 t = lanes::tan4(v);
        for (int j = 0; j < m; ++j) out[k + j] = t[j];
    }
}

// The smoothed controls' cells and histories, by slot.
constexpr float mydsp::*const smoothed_cells[] = {
#define MYDSP_CELL(name) &mydsp::name,
    MYDSP_SMOOTHED_CONTROLS(MYDSP_CELL)
#undef MYDSP_CELL
};
constexpr float (mydsp::*const smoothed_histories[])[2] = {
#define MYDSP_HISTORY(name) &mydsp::name##_s,
    MYDSP_SMOOTHED_CONTROLS(MYDSP_HISTORY)
#undef MYDSP_HISTORY
};

// f(index) for every index 0 ... Count - 1, the index a constant: every
// member is reached directly, every vector built in registers.
template <typename F, int... I>
inline void for_each_index(F f, std::integer_sequence<int, I...>)
{
    (f(std::integral_constant<int, I>{}), ...);
}

template <int Count, typename F>
inline void for_each_index(F f)
{
    for_each_index(f, std::make_integer_sequence<int, Count>{});
}

// The value of slot Slot, 0 past the last.
template <int Slot, typename Value>
inline float slot_value(Value value)
{
    if constexpr (Slot < smoothed_count)
        return value(std::integral_constant<int, Slot>{});
    else
        return 0.0f;
}

// The values of slots First ... First + 3 as one vector, built from its four
// values at once (lane by lane insertion costs more).
template <int First, typename Value>
inline float4 gather_slots(Value value)
{
    return float4{slot_value<First>(value), slot_value<First + 1>(value), slot_value<First + 2>(value),
                  slot_value<First + 3>(value)};
}

// What stays the same in every frame of a chunk, because the state it comes
// from was at a fixed point when the chunk began.
struct steady {
    bool corners;     // the smoothed controls and the pitch
    bool everything;  // and the envelope: every frame is the same
};

// Smoothers, pitch and envelope. Reads every control cell once, when built
// at the start of the block.
class control_pass {
public:
    explicit control_pass(const mydsp& g)
        : in_level_(g.ctrl_value_in * 0.007874016f),  // 1/127
          gate_(g.gate),
          pitch_target_(g.freq),
          inv_rate_(g.inv_rate)
    {
        for_each_index<smoothed_vectors>([&](auto v) {
            targets_[v] = stages::smoothing_gain *
                          gather_slots<4 * decltype(v)::value>([&](auto k) { return g.*smoothed_cells[k]; });
        });
    }

    // The n frames' controls.
    steady run(mydsp& g, int n, frame_controls* frames)
    {
        const steady result = run_distinct(g, n, frames);
        if (result.everything) std::fill(frames + 1, frames + n, frames[0]);
        return result;
    }

    // The same, but where every frame is the same (steady::everything) only
    // frames[0] is written: it stands for them all.
    steady run_distinct(mydsp& g, int n, frame_controls* frames)
    {
        state s;
        for_each_index<smoothed_vectors>([&](auto v) {
            s.smoothed[v] = gather_slots<4 * decltype(v)::value>([&](auto k) { return (g.*smoothed_histories[k])[1]; });
        });
        s.gate = g.gate_hist[1];
        s.pitch = g.pitch_s[1];
        s.env = g.env[1];

        // A frame that leaves (a part of) the state as it found it has
        // reached a fixed point: the chunk's other frames give the same
        // values again. The gate must have been the block's already, or the
        // pitch of the frames after the first glides where the first jumped.
        const state first = s;
        step(g, s, frames[0]);
        steady result;
        result.corners = same_smoothed(first, s) && block::bits_of(first.pitch) == block::bits_of(s.pitch) &&
                         block::bits_of(first.gate) == block::bits_of(s.gate);
        result.everything = result.corners && block::bits_of(first.env) == block::bits_of(s.env);
        if (!result.everything)
            for (int i = 1; i < n; ++i) step(g, s, frames[i]);

        for_each_index<smoothed_count>([&](auto k) { block::settle(g.*smoothed_histories[k], s.smoothed[k / 4][k % 4]); });
        block::settle(g.gate_hist, s.gate);
        block::settle(g.pitch_s, s.pitch);
        block::settle(g.env, s.env);
        return result;
    }

private:
    struct state {
        float4 smoothed[smoothed_vectors];
        float gate;  // the previous frame's
        float pitch;
        float env;
    };

    static bool same_smoothed(const state& a, const state& b)
    {
        lanes::int4 differ = lanes::bits(a.smoothed[0]) ^ lanes::bits(b.smoothed[0]);
        for (int v = 1; v < smoothed_vectors; ++v) differ |= lanes::bits(a.smoothed[v]) ^ lanes::bits(b.smoothed[v]);
        return !lanes::any(differ != 0);
    }

    void step(mydsp& g, state& s, frame_controls& frame) const
    {
        for (int k = 0; k < smoothed_vectors; ++k) s.smoothed[k] = stages::smooth(s.smoothed[k], targets_[k]);
        std::memcpy(frame.smoothed, s.smoothed, sizeof frame.smoothed);

        s.pitch = stages::glide_pitch(s.pitch, pitch_target_, gate_, s.gate);
        s.gate = gate_;
        const float tau = stages::envelope_tau(gate_, frame.smoothed[slot_torque]);
        const float inv_rate = inv_rate_;
        const float pole =
            g.caches.envelope_pole.get([inv_rate](float t) { return stages::envelope_pole(t, inv_rate); }, tau);
        s.env = stages::envelope_step(s.env, pole, gate_);
        frame.pitch = s.pitch;
        frame.sweep = s.pitch * s.env;
        frame.amp = s.env * in_level_;
    }

    float4 targets_[smoothed_vectors];  // smoothing_gain times each control
    const float in_level_;
    const float gate_;
    const float pitch_target_;
    const float inv_rate_;
};

// The channels' sum of magnitudes, of one voice or of each voice in lanes.
inline __attribute__((always_inline)) float channel_peak_sum(stereo x)
{
    return fabsf(x[0]) + fabsf(x[1]);
}

template <typename T>
inline __attribute__((always_inline)) auto channel_peak_sum(const T& x) -> decltype(x.left())
{
    return lanes::fabs_lanes(x.left()) + lanes::fabs_lanes(x.right());
}

// One frame's links of the chain, for one voice (F and C float, T stereo) or
// for several voices side by side (F a vector of their values, T both
// channels' values, C the coefficients' vectors: F, or F in both halves of
// a packed T): the one-voice passes and the voice groups run the same chain.

// The modulator turned by `step`, then the carrier's phase-step argument.
template <typename F>
inline __attribute__((always_inline)) F modulate(stages::quadrature_of<F>& mod, F& impulse, F step, F index, F sweep,
                                                  float pi_over_rate)
{
    stages::rotate(mod, step, impulse);
    impulse = F{};
    return stages::carrier_step_argument(index, mod.s, sweep, pi_over_rate);
}

// The filter sections' histories of both channels, as locals.
template <typename T>
struct filter_sections_of {
#define MYDSP_SECTION_LOCAL(name) T name[2];
    MYDSP_FILTER_SECTIONS(MYDSP_SECTION_LOCAL)
#undef MYDSP_SECTION_LOCAL
};

// The carrier turned by `step`, then both filters: one frame's signal.
template <typename T, typename F, typename C>
inline __attribute__((always_inline)) T carry_and_filter(stages::quadrature_of<F>& car, F& impulse, F step, F amp,
                                                          const stages::highpass_coefficients_of<C>& hp,
                                                          const stages::lowpass_coefficients_of<C>& lp,
                                                          filter_sections_of<T>& f)
{
    stages::rotate(car, step, impulse);
    impulse = F{};
    const T x = amp * T{car.c, car.s};
    const T y = stages::lowpass_step(lp, stages::highpass_step(hp, x, f.hp1, f.hp2, f.hp3), f.lp1, f.lp2, f.lp3);
// block::advance written out: GCC 12 (-O1 and up) lost its store here for the
// voice groups' histories, inlined into render_chunk.
#define MYDSP_ADVANCE_SECTION(name) f.name[1] = f.name[0];
    MYDSP_FILTER_SECTIONS(MYDSP_ADVANCE_SECTION)
#undef MYDSP_ADVANCE_SECTION
    return y;
}

// The equaliser's step and the level follower after it; returns the
// unscaled equalised value.
template <typename T, typename C, typename F>
inline __attribute__((always_inline)) T equalise_and_follow(const stages::peaking_eq_coefficients_of<C>& c, T x,
                                                             T (&eq)[3], F& level, F attack_pole, F release_pole)
{
    const T equalised = stages::peaking_eq_step(c, x, eq);
    block::advance(eq);
    const T scaled = equalised * c.ia0;
    level = stages::follow_level(channel_peak_sum(scaled), level, attack_pole, release_pole);
    return equalised;
}

// The output: the equalised value scaled by the compressor gain and ia0.
template <typename T, typename F, typename C>
inline __attribute__((always_inline)) T compressed(T equalised, F gain, C ia0)
{
    return (equalised * gain) * ia0;
}

// The oscillators and the filter sections as the tone links keep them, in
// locals: loaded from g, stored back when the frames are done.
struct tone_histories {
    stages::quadrature mod;
    stages::quadrature car;
    float mod_impulse;  // the first frame's, then 0
    float car_impulse;
    filter_sections_of<stereo> sections;

    explicit tone_histories(const mydsp& g)
        : mod{g.mod_cos[1], g.mod_sin[1]},
          car{g.car_cos[1], g.car_sin[1]},
          mod_impulse(static_cast<float>(1 - g.started[1])),
          car_impulse(mod_impulse)
    {
#define MYDSP_LOAD_SECTION(name) block::load(sections.name, g.name##_l, g.name##_r);
        MYDSP_FILTER_SECTIONS(MYDSP_LOAD_SECTION)
#undef MYDSP_LOAD_SECTION
    }

    void store(mydsp& g) const
    {
        block::settle(g.started, 1);
        block::settle(g.mod_cos, mod.c);
        block::settle(g.mod_sin, mod.s);
        block::settle(g.car_cos, car.c);
        block::settle(g.car_sin, car.s);
#define MYDSP_STORE_SECTION(name) block::store(sections.name, g.name##_l, g.name##_r);
        MYDSP_FILTER_SECTIONS(MYDSP_STORE_SECTION)
#undef MYDSP_STORE_SECTION
    }
};

// The oscillators, then the high-pass and low-pass filter of both channels,
// frame by frame. The modulator runs four frames ahead of the carrier, so
// that the carrier's four phase steps take their tangents together.
class tone_pass {
public:
    // The chunk's per-frame phase steps and filter coefficients.
    void prepare(mydsp& g, int n, steady steady_controls, const frame_controls* frames)
    {
        const bool lane_math = g.lane_math != 0;
        const float pi_over_rate = g.pi_over_rate;
        const float two_pi_over_rate = g.two_pi_over_rate;
        modulator_steps_.fill(
            g.caches.modulator_step, n, steady_controls.everything,
            [&](int i, float* in) {
                in[0] = stages::modulator_step_argument(frames[i].smoothed[slot_ratio], frames[i].sweep, pi_over_rate);
            },
            [&](const float (*in)[1], int count, float* out) { tangents(&in[0][0], count, out, lane_math); });
        const auto corner_inputs = [frames](smoothed_slot freq, smoothed_slot tracking, smoothed_slot q) {
            return [=](int i, float* in) {
                in[0] = frames[i].smoothed[freq];
                in[1] = frames[i].smoothed[tracking];
                in[2] = frames[i].smoothed[q];
                in[3] = frames[i].pitch;
            };
        };
        highpass_.fill(g.caches.highpass, n, steady_controls.corners, corner_inputs(slot_hp_freq, slot_hp_tracking, slot_hp_q),
                       [&](const float (*in)[4], int count, stages::highpass_coefficients* out) {
                           float gains[chunk_frames];
                           cutoff_gains(in, count, two_pi_over_rate, lane_math, gains);
                           for (int k = 0; k < count; ++k) out[k] = stages::highpass_from_gain(gains[k], in[k][2]);
                       });
        lowpass_.fill(g.caches.lowpass, n, steady_controls.corners, corner_inputs(slot_lp_freq, slot_lp_tracking, slot_lp_q),
                      [&](const float (*in)[4], int count, stages::lowpass_coefficients* out) {
                          float gains[chunk_frames];
                          cutoff_gains(in, count, two_pi_over_rate, lane_math, gains);
                          for (int k = 0; k < count; ++k) out[k] = stages::lowpass_from_gain(gains[k], in[k][2]);
                      });
    }

    float modulator_step(int i) const { return modulator_steps_[i]; }
    const stages::highpass_coefficients& highpass(int i) const { return highpass_[i]; }
    const stages::lowpass_coefficients& lowpass(int i) const { return lowpass_[i]; }

    void run(mydsp& g, int n, steady steady_controls, const frame_controls* frames, stereo* signal)
    {
        prepare(g, n, steady_controls, frames);
        const bool lane_math = g.lane_math != 0;
        const float pi_over_rate = g.pi_over_rate;
        tone_histories h(g);

        // The modulator runs one group of four frames ahead of the carrier:
        // the carrier's four phase steps take their tangents together, and
        // the two recurrences (and the filters') overlap in one loop.
        const bool same_frames = steady_controls.everything;
        const auto frame = [frames, same_frames](int i) -> const frame_controls& { return frames[same_frames ? 0 : i]; };
        const auto modulate_frame = [&](int i) {
            const frame_controls& f = frame(i);
            return modulate(h.mod, h.mod_impulse, modulator_steps_[i], f.smoothed[slot_index], f.sweep, pi_over_rate);
        };
        const auto carry = [&](int i, float step) {
            signal[i] = carry_and_filter(h.car, h.car_impulse, step, frame(i).amp, highpass_[i], lowpass_[i], h.sections);
        };
        if (n == 1) {
            // One frame: nothing to take together, no group to run ahead of.
            carry(0, tanf(modulate_frame(0)));
        } else {
            float4 arguments = lanes::splat(0.0f);
            for (int j = 0; j < std::min(4, n); ++j) arguments[j] = modulate_frame(j);
            for (int first = 0; first < n; first += 4) {
                const int m = std::min(4, n - first);
                float4 steps;
                if (lane_math && m > 1)
                    steps = lanes::tan4(arguments);
                else
                    for (int j = 0; j < m; ++j) steps[j] = tanf(arguments[j]);
                const int ahead = std::min(4, n - first - 4);
                if (ahead == 4) {
                    // Lanes by constants: the vectors stay in registers.
                    const float a0 = modulate_frame(first + 4), a1 = modulate_frame(first + 5);
                    const float a2 = modulate_frame(first + 6), a3 = modulate_frame(first + 7);
                    arguments = float4{a0, a1, a2, a3};
                    carry(first, steps[0]);
                    carry(first + 1, steps[1]);
                    carry(first + 2, steps[2]);
                    carry(first + 3, steps[3]);
                    continue;
                }
                for (int j = 0; j < m; ++j) {
                    if (j < ahead) arguments[j] = modulate_frame(first + 4 + j);
                    carry(first + j, steps[j]);
                }
            }
        }

        h.store(g);
    }

private:
    // Integrator gains for rows of (freq, tracking, q, pitch).
    static void cutoff_gains(const float (*in)[4], int count, float two_pi_over_rate, bool lane_math, float* gains)
    {
        float arguments[chunk_frames];
        for (int k = 0; k < count; ++k)
            arguments[k] = stages::cutoff_argument(in[k][0], in[k][1], in[k][3], two_pi_over_rate);
        tangents(arguments, count, gains, lane_math);
    }

    block::per_frame<float, 1> modulator_steps_;
    block::per_frame<stages::highpass_coefficients, 4> highpass_;
    block::per_frame<stages::lowpass_coefficients, 4> lowpass_;
};

// The drive of frames i, i + 1 ... in the lanes of V, two lanes a frame;
// frames past `last` repeat it; frame k's controls are frames[k * stride]
// (stride 0: frames[0] stands for every frame). Always inlined, like
// everything the eight-lane function calls: no vector crosses a call.
template <typename V>
inline __attribute__((always_inline)) V drive_lanes(const frame_controls* frames, int stride, int i, int last)
{
    const auto h = [=](int j) { return frames[std::min(i + j, last) * stride].smoothed[slot_hardness]; };
    if constexpr (sizeof(V) == 2 * sizeof(stereo))
        return V{h(0), h(0), h(1), h(1)};
    else
        return V{h(0), h(0), h(1), h(1), h(2), h(2), h(3), h(3)};
}

template <typename V>
inline __attribute__((always_inline)) void saturate_vector(V drive, stereo* values)
{
    V x;
    std::memcpy(&x, values, sizeof x);
    const V y = lanes::tanh_lanes(drive * x);
    std::memcpy(values, &y, sizeof y);
}

// Saturation of both channels, in place, by lanes of V: two values a frame.
template <typename V>
inline __attribute__((always_inline)) void saturate_lanes(int n, const frame_controls* frames, int stride,
                                                          stereo* signal)
{
    constexpr int per_vector = static_cast<int>(sizeof(V) / sizeof(stereo));
    int i = 0;
    for (; i + per_vector <= n; i += per_vector)
        saturate_vector(drive_lanes<V>(frames, stride, i, i + per_vector - 1), &signal[i]);
    if (i < n) {
        // The last frames, with zeros in the lanes past them.
        stereo rest[per_vector] = {};
        std::copy(signal + i, signal + n, rest);
        saturate_vector(drive_lanes<V>(frames, stride, i, n - 1), rest);
        std::copy(rest, rest + (n - i), signal + i);
    }
}

#if defined(LANES_EIGHT)
__attribute__((target("avx2"))) inline void saturate_eight_lanes(int n, const frame_controls* frames, int stride,
                                                                  stereo* signal)
{
    saturate_lanes<lanes::float8>(n, frames, stride, signal);
}
#endif

// Four frames at a time where the processor has eight lanes, two where it
// has four; one frame alone costs less as two calls.
inline void saturate(const mydsp& g, int n, steady steady_controls, const frame_controls* frames, stereo* signal)
{
    const int stride = steady_controls.everything ? 0 : 1;
    if (g.lane_math == lanes::scalar_calls || n == 1) {
        for (int i = 0; i < n; ++i) {
            const float hardness = frames[i * stride].smoothed[slot_hardness];
            signal[i] = stereo{stages::saturate(hardness, signal[i][0]), stages::saturate(hardness, signal[i][1])};
        }
        return;
    }
#if defined(LANES_EIGHT)
    if (g.lane_math >= lanes::eight_lanes && n >= 4) {
        saturate_eight_lanes(n, frames, stride, signal);
        return;
    }
#endif
    saturate_lanes<float4>(n, frames, stride, signal);
}

// Equaliser and compressor; stores the outputs. The follower levels come
// from the equaliser alone, so their logarithms and the gains' powers are
// taken in loops of their own, where consecutive calls overlap.
class equaliser_compressor_pass {
public:
    // alongside(i) runs in frame i's step of the equaliser, for a recurrence
    // of the caller's own to overlap with it.
    // The chunk's per-frame equaliser coefficients.
    void prepare(mydsp& g, int n, steady steady_controls, const frame_controls* frames)
    {
        const float two_pi_over_rate = g.two_pi_over_rate;
        equaliser_.fill(
            g.caches.equaliser, n, steady_controls.corners,
            [frames](int i, float* in) {
                in[0] = frames[i].smoothed[slot_notch_freq];
                in[1] = frames[i].smoothed[slot_notch_q];
                in[2] = frames[i].smoothed[slot_notch_gain];
            },
            [two_pi_over_rate](const float (*in)[3], int count, stages::peaking_eq_coefficients* out) {
                for (int k = 0; k < count; ++k)
                    out[k] = stages::make_peaking_eq(in[k][0], in[k][1], in[k][2], two_pi_over_rate);
            });
    }

    const stages::peaking_eq_coefficients& equaliser(int i) const { return equaliser_[i]; }

    template <typename Alongside = void (*)(int)>
    void run(mydsp& g, int n, steady steady_controls, const frame_controls* frames, const stereo* saturated, float* left,
             float* right, Alongside alongside = [](int) {})
    {
        prepare(g, n, steady_controls, frames);
        const float attack_pole = g.attack_pole, release_pole = g.release_pole;
        stereo eq[3];
        block::load(eq, g.eq_l, g.eq_r);
        float level = g.level_env[1];
        for (int i = 0; i < n; ++i) {
            equalised_[i] = equalise_and_follow(equaliser_[i], saturated[i], eq, level, attack_pole, release_pole);
            over_db_[i] = level;
            alongside(i);
        }
        block::store(eq, g.eq_l, g.eq_r);
        block::settle(g.level_env, level);

        for (int i = 0; i < n; ++i) over_db_[i] = stages::over_threshold_db(over_db_[i]);
        const float knee_pole = g.knee_pole, knee_weight = g.knee_weight;
        float gain_db = g.gr_db[1];
        for (int i = 0; i < n; ++i) {
            gain_db = stages::knee_step(over_db_[i], gain_db, knee_pole, knee_weight);
            gain_db_[i] = gain_db;
        }
        block::settle(g.gr_db, gain_db);

        const auto gain_from_db = [](float db) { return stages::gain_from_db(db); };
        for (int i = 0; i < n; ++i) {
            const stereo out =
                compressed(equalised_[i], g.caches.compressor_gain.get(gain_from_db, gain_db_[i]), equaliser_[i].ia0);
            left[i] = out[0];
            right[i] = out[1];
        }
    }

private:
    block::per_frame<stages::peaking_eq_coefficients, 3> equaliser_;
    stereo equalised_[chunk_frames];
    float over_db_[chunk_frames];  // first the follower levels
    float gain_db_[chunk_frames];
};

// One frame of the whole chain, from the same links and caches as the
// passes: at one frame a call, a chunk's batches, arrays and loops cost more
// than the frame's work. Every history and cache as the passes leave them.
inline void chain_frame(mydsp& g, float* left, float* right)
{
    frame_controls f;
    control_pass(g).run(g, 1, &f);
    const float pi_over_rate = g.pi_over_rate;
    const float two_pi_over_rate = g.two_pi_over_rate;
    const float* const smoothed = f.smoothed;

    // The oscillators' steps first: the frame's longest chain runs through
    // them, and the coefficients' work overlaps it.
    mydsp_caches::caches& caches = g.caches;
    const float modulator_step = caches.modulator_step.get(
        [](float argument) { return tanf(argument); },
        stages::modulator_step_argument(smoothed[slot_ratio], f.sweep, pi_over_rate));
    tone_histories h(g);
    const float carrier_step =
        tanf(modulate(h.mod, h.mod_impulse, modulator_step, smoothed[slot_index], f.sweep, pi_over_rate));

    // The corners' tangents that the caches do not hold, four lanes
    // together where they follow the library.
    const float pitch = f.pitch;
    const float hp_freq = smoothed[slot_hp_freq], hp_tracking = smoothed[slot_hp_tracking], hp_q = smoothed[slot_hp_q];
    const float lp_freq = smoothed[slot_lp_freq], lp_tracking = smoothed[slot_lp_tracking], lp_q = smoothed[slot_lp_q];
    const bool new_hp = !caches.highpass.holds(hp_freq, hp_tracking, hp_q, pitch);
    const bool new_lp = !caches.lowpass.holds(lp_freq, lp_tracking, lp_q, pitch);
    if (new_hp || new_lp) {
        const float hp_argument = new_hp ? stages::cutoff_argument(hp_freq, hp_tracking, pitch, two_pi_over_rate) : 0.0f;
        const float lp_argument = new_lp ? stages::cutoff_argument(lp_freq, lp_tracking, pitch, two_pi_over_rate) : 0.0f;
        float hp_gain = 0.0f, lp_gain = 0.0f;
        if (g.lane_math != lanes::scalar_calls && new_hp && new_lp) {
            const float4 t = lanes::tan4(float4{hp_argument, lp_argument, 0.0f, 0.0f});
            hp_gain = t[0];
            lp_gain = t[1];
        } else {
            if (new_hp) hp_gain = tanf(hp_argument);
            if (new_lp) lp_gain = tanf(lp_argument);
        }
        if (new_hp) caches.highpass.keep(stages::highpass_from_gain(hp_gain, hp_q), hp_freq, hp_tracking, hp_q, pitch);
        if (new_lp) caches.lowpass.keep(stages::lowpass_from_gain(lp_gain, lp_q), lp_freq, lp_tracking, lp_q, pitch);
    }
    const stages::peaking_eq_coefficients& c = caches.equaliser.get(
        [two_pi_over_rate](float centre, float q, float gain) {
            return stages::make_peaking_eq(centre, q, gain, two_pi_over_rate);
        },
        smoothed[slot_notch_freq], smoothed[slot_notch_q], smoothed[slot_notch_gain]);

    const stereo filtered = carry_and_filter(h.car, h.car_impulse, carrier_step, f.amp, caches.highpass.result,
                                             caches.lowpass.result, h.sections);
    h.store(g);

    const float hardness = smoothed[slot_hardness];
    const stereo saturated{stages::saturate(hardness, filtered[0]), stages::saturate(hardness, filtered[1])};

    stereo eq[3];
    block::load(eq, g.eq_l, g.eq_r);
    float level = g.level_env[1];
    const stereo equalised = equalise_and_follow(c, saturated, eq, level, g.attack_pole, g.release_pole);
    block::store(eq, g.eq_l, g.eq_r);
    block::settle(g.level_env, level);
    const float gain_db = stages::gain_change_db(level, g.gr_db[1], g.knee_pole, g.knee_weight);
    block::settle(g.gr_db, gain_db);
    const stereo out =
        compressed(equalised, g.caches.compressor_gain.get([](float db) { return stages::gain_from_db(db); }, gain_db),
                   c.ia0);
    *left = out[0];
    *right = out[1];
}

// The passes in the chain's order; render runs them up to and with Last.
enum class through { controls = 1, tone, saturation, equaliser_compressor };

// count frames of the chain, chunk by chunk.
template <through Last>
inline void chain_chunks(mydsp& g, int count, float* left, float* right)
{
    control_pass controls(g);
    tone_pass tone;
    equaliser_compressor_pass equaliser_compressor;
    for (int done = 0; done < count; done += chunk_frames) {
        const int n = std::min(chunk_frames, count - done);
        frame_controls frames[chunk_frames];
        stereo signal[chunk_frames];
        const steady steady_controls = controls.run_distinct(g, n, frames);
        if (Last >= through::tone) tone.run(g, n, steady_controls, frames, signal);
        if (Last >= through::saturation) saturate(g, n, steady_controls, frames, signal);
        if (Last >= through::equaliser_compressor)
            equaliser_compressor.run(g, n, steady_controls, frames, signal, left + done, right + done);
    }
}

template <through Last>
__attribute__((noinline)) inline void render_chunks(mydsp& g, int count, float* left, float* right)
{
    chain_chunks<Last>(g, count, left, right);
}

__attribute__((noinline)) inline void render_frame(mydsp& g, float* left, float* right)
{
    chain_frame(g, left, right);
}

#if defined(LANES_EIGHT)
// The same where the processor has AVX2 (the eight-lane form): the same
// operations in their three-operand forms, fewer instructions; everything
// inlined, so that the whole chain is built so.
template <through Last>
__attribute__((noinline, flatten, target("avx2"))) inline void render_chunks_avx2(mydsp& g, int count, float* left,
                                                                                  float* right)
{
    chain_chunks<Last>(g, count, left, right);
}

__attribute__((noinline, flatten, target("avx2"))) inline void render_frame_avx2(mydsp& g, float* left, float* right)
{
    chain_frame(g, left, right);
}
#endif

// count frames of the chain: the outputs are written only when the chain
// runs through to its end (the default). Reads the control cells once, at
// the start.
template <through Last = through::equaliser_compressor>
inline __attribute__((always_inline)) void render(mydsp& g, int count, float* left, float* right)
{
    constexpr bool whole_chain = Last == through::equaliser_compressor;
#if defined(LANES_EIGHT)
    if (g.lane_math >= lanes::eight_lanes) {
        if (whole_chain && count == 1)
            render_frame_avx2(g, left, right);
        else
            render_chunks_avx2<Last>(g, count, left, right);
        return;
    }
#endif
    if (whole_chain && count == 1)
        render_frame(g, left, right);
    else
        render_chunks<Last>(g, count, left, right);
}

// The signal that the tone pass and saturation give one frame from g as it
// stands (g itself unchanged).
inline stereo saturated_frame(mydsp g)
{
    control_pass controls(g);
    tone_pass tone;
    frame_controls frames[1];
    stereo signal[1];
    const steady steady_controls = controls.run(g, 1, frames);
    tone.run(g, 1, steady_controls, frames, signal);
    saturate(g, 1, steady_controls, frames, signal);
    return signal[0];
}

// count frames of the chain for a state in which the tone pass and
// saturation give `saturated` in every frame and their histories stay as
// they are but the carrier's, which turns by `carrier_step` (its tangent
// step) as the tone pass would turn it.
// The controls are at their fixed point: every frame is the first.
inline void render_from_saturation(mydsp& g, int count, stereo saturated, float carrier_step, float* left,
                                   float* right)
{
    const int longest = std::min(count, chunk_frames);
    frame_controls frame[chunk_frames];
    const steady steady_controls = control_pass(g).run(g, 1, frame);
    std::fill(frame + 1, frame + longest, frame[0]);
    equaliser_compressor_pass equaliser_compressor;
    stages::quadrature car{g.car_cos[1], g.car_sin[1]};
    stereo signal[chunk_frames];
    std::fill(signal, signal + longest, saturated);
    for (int done = 0; done < count; done += chunk_frames) {
        const int n = std::min(chunk_frames, count - done);
        equaliser_compressor.run(g, n, steady_controls, frame, signal, left + done, right + done,
                                 [&](int) { stages::rotate(car, carrier_step, 0.0f); });
    }
    block::settle(g.car_cos, car.c);
    block::settle(g.car_sin, car.s);
}

}  // namespace passes
