#include "voice_group.h"

#include <algorithm>
#include <cstring>

#include "group_lanes.h"
#include "group_output_stage.h"
#include "passes.h"

namespace voice_group {
namespace {

using voice_lanes::set_lane;

// What one frame's recurrences take from the per-voice passes, a lane each:
// what moves with the envelope, and the coefficients.
template <int W>
struct control_lanes {
    using V = floats<W>;
    V modulator_step;
    V index;
    V sweep;
    V amp;
    V hardness;
};

template <typename C>
struct coefficient_lanes {
    stages::highpass_coefficients_of<C> highpass;
    stages::lowpass_coefficients_of<C> lowpass;
    stages::peaking_eq_coefficients_of<C> equaliser;
};

// A chunk's per-frame lanes. Where every voice's values stay the same
// through the chunk (the passes' `steady`), only frame 0's are filled and
// read for every frame. A voice whose chunk was everything steady is at a
// fixed point of its controls for the rest of the block: its lanes and its
// state stay as they are, and later chunks of the block skip its passes.
template <typename Form>
struct chunk_lanes {
    control_lanes<Form::width> controls[group_chunk];
    coefficient_lanes<typename Form::C> coefficients[group_chunk];
    bool controls_vary;
    bool coefficients_vary;
    bool settled[Form::width] = {};

    const control_lanes<Form::width>& controls_at(int i) const { return controls[controls_vary ? i : 0]; }
    const coefficient_lanes<typename Form::C>& coefficients_at(int i) const
    {
        return coefficients[coefficients_vary ? i : 0];
    }
};

// Lane k of frame 0 copied into frames 1 ... n - 1.
template <int W, typename Lanes>
GROUP_INLINE void hold_lane(Lanes* frames, int n, int k)
{
    for (int i = 1; i < n; ++i) {
        char* const to = reinterpret_cast<char*>(&frames[i]);
        const char* const from = reinterpret_cast<const char*>(&frames[0]);
        for (size_t f = 0; f < sizeof(Lanes) / (W * sizeof(float)); ++f)
            std::memcpy(to + (f * W + k) * sizeof(float), from + (f * W + k) * sizeof(float), sizeof(float));
    }
}

// One voice's per-frame values of a chunk into lane k: its control pass and
// coefficient batches, with its own caches, as passes::render runs them.
// Frames past the first only where they may differ from it.
template <typename Form>
GROUP_INLINE passes::steady prepare_voice(mydsp& g, int k, int n, passes::tone_pass& tone,
                                          passes::equaliser_compressor_pass& equaliser, chunk_lanes<Form>& lanes)
{
    constexpr int W = Form::width;
    passes::frame_controls frames[group_chunk];
    const passes::steady steady_controls = passes::control_pass(g).run(g, n, frames);
    tone.prepare(g, n, steady_controls, frames);
    equaliser.prepare(g, n, steady_controls, frames);
    for (int i = 0; i < (steady_controls.everything ? 1 : n); ++i) {
        control_lanes<W>& f = lanes.controls[i];
        set_lane<W>(f.modulator_step, k, tone.modulator_step(i));
        set_lane<W>(f.index, k, frames[i].smoothed[passes::slot_index]);
        set_lane<W>(f.sweep, k, frames[i].sweep);
        set_lane<W>(f.amp, k, frames[i].amp);
        set_lane<W>(f.hardness, k, frames[i].smoothed[passes::slot_hardness]);
    }
    for (int i = 0; i < (steady_controls.corners ? 1 : n); ++i) {
        coefficient_lanes<typename Form::C>& f = lanes.coefficients[i];
        set_lane<W>(f.highpass, k, tone.highpass(i));
        set_lane<W>(f.lowpass, k, tone.lowpass(i));
        set_lane<W>(f.equaliser, k, equaliser.equaliser(i));
    }
    return steady_controls;
}

// Every voice's values of the chunk, the lanes past the last voice
// repeating it.
template <typename Form>
GROUP_INLINE void prepare_lanes(mydsp* const* voices, int size, int n, passes::tone_pass& tone,
                                passes::equaliser_compressor_pass& equaliser, chunk_lanes<Form>& lanes)
{
    constexpr int W = Form::width;
    passes::steady steady[W];
    lanes.controls_vary = lanes.coefficients_vary = false;
    for (int k = 0; k < size; ++k) {
        if (lanes.settled[k]) {
            steady[k] = {true, true};
            continue;
        }
        steady[k] = prepare_voice<Form>(*voices[k], k, n, tone, equaliser, lanes);
        lanes.settled[k] = steady[k].everything;
        lanes.controls_vary = lanes.controls_vary || !steady[k].everything;
        lanes.coefficients_vary = lanes.coefficients_vary || !steady[k].corners;
    }
    for (int k = 0; k < size; ++k) {
        if (lanes.controls_vary && steady[k].everything) hold_lane<W>(lanes.controls, n, k);
        if (lanes.coefficients_vary && steady[k].corners) hold_lane<W>(lanes.coefficients, n, k);
    }
    for (int i = 0; i < (lanes.controls_vary ? n : 1); ++i)
        voice_lanes::repeat_lane<control_lanes<W>, W>(lanes.controls[i], size - 1);
    for (int i = 0; i < (lanes.coefficients_vary ? n : 1); ++i)
        voice_lanes::repeat_lane<coefficient_lanes<typename Form::C>, W>(lanes.coefficients[i], size - 1);
}

// Both channels' saturation, lane by lane (the packed forms saturate
// several frames at a time).
template <typename V>
GROUP_INLINE voice_lanes::stereo_of<V> saturate(V drive, voice_lanes::stereo_of<V> x, bool lane_math)
{
    return {hyperbolic_tangents(drive * x.l, lane_math), hyperbolic_tangents(drive * x.r, lane_math)};
}

// The oscillators and the filter sections of the group's voices in lanes,
// loaded from the voices and stored back into them.
template <typename Form>
struct tone_lanes {
    static constexpr int W = Form::width;
    using V = typename Form::V;
    using T = typename Form::T;

    GROUP_INLINE tone_lanes(mydsp* const* voices, int size)
    {
        const auto load = [voices, size](auto member) {
            return gather<W>(voices, size, [member](const mydsp& g) { return (g.*member)[1]; });
        };
        mod = {load(&mydsp::mod_cos), load(&mydsp::mod_sin)};
        car = {load(&mydsp::car_cos), load(&mydsp::car_sin)};
        mod_impulse = gather<W>(voices, size, [](const mydsp& g) { return static_cast<float>(1 - g.started[1]); });
        car_impulse = mod_impulse;
#define MYDSP_LOAD_SECTION(name)                                                                      \
    sections.name[1] = gather_channels<Form>(voices, size, &mydsp::name##_l, &mydsp::name##_r, 1); \
    sections.name[0] = sections.name[1];
        MYDSP_FILTER_SECTIONS(MYDSP_LOAD_SECTION)
#undef MYDSP_LOAD_SECTION
    }

    GROUP_INLINE void store(mydsp* const* voices, int size) const
    {
        for (int k = 0; k < size; ++k) {
            mydsp& g = *voices[k];
            block::settle(g.started, 1);
            block::settle(g.mod_cos, mod.c[k]);
            block::settle(g.mod_sin, mod.s[k]);
            block::settle(g.car_cos, car.c[k]);
            block::settle(g.car_sin, car.s[k]);
#define MYDSP_STORE_SECTION(name)                    \
    for (int h = 0; h < 2; ++h) {                    \
        g.name##_l[h] = sections.name[h].left()[k];  \
        g.name##_r[h] = sections.name[h].right()[k]; \
    }
            MYDSP_FILTER_SECTIONS(MYDSP_STORE_SECTION)
#undef MYDSP_STORE_SECTION
        }
    }

    stages::quadrature_of<V> mod, car;
    V mod_impulse, car_impulse;
    passes::filter_sections_of<T> sections;
};

// n frames of the group's chain from frame `done` on.
template <typename Form>
GROUP_INLINE void render_chunk(mydsp* const* voices, int size, int n, int done, float* const* left,
                               float* const* right, passes::tone_pass& tone,
                               passes::equaliser_compressor_pass& equaliser, chunk_lanes<Form>& lanes,
                               tone_lanes<Form>& chain, output_stage_lanes<Form>& output_stage)
{
    constexpr int W = Form::width;
    using V = typename Form::V;
    using T = typename Form::T;
    const mydsp& first = *voices[0];
    const bool lane_math = first.lane_math != lanes::scalar_calls;

    prepare_lanes<Form>(voices, size, n, tone, equaliser, lanes);

    // Loop by loop, as the one-voice passes: each recurrence alone in its
    // loop, so that the processor overlaps its frames with the independent
    // work of the loops around it.
    // The oscillators and filter sections in locals for their loops (see
    // output_stage_lanes::run).
    stages::quadrature_of<V> mod = chain.mod, car = chain.car;
    V mod_impulse = chain.mod_impulse, car_impulse = chain.car_impulse;
    passes::filter_sections_of<T> sections = chain.sections;
    V steps[group_chunk];
    for (int i = 0; i < n; ++i) {
        const control_lanes<W>& f = lanes.controls_at(i);
        steps[i] = passes::modulate(mod, mod_impulse, f.modulator_step, f.index, f.sweep, first.pi_over_rate);
    }
    widest_at_a_time<Form::widest>(steps, n, [lane_math](auto x) GROUP_INLINE_LAMBDA { return tangents(x, lane_math); });
    T signal[group_chunk];
    for (int i = 0; i < n; ++i) {
        const auto& c = lanes.coefficients_at(i);
        signal[i] = passes::carry_and_filter(car, car_impulse, steps[i], lanes.controls_at(i).amp, c.highpass,
                                             c.lowpass, sections);
    }
    chain.sections = sections;
    chain.mod = mod;
    chain.car = car;
    chain.mod_impulse = mod_impulse;
    chain.car_impulse = car_impulse;
    if constexpr (Form::packed) {
        typename Form::C driven[group_chunk];
        for (int i = 0; i < n; ++i) driven[i] = (lanes.controls_at(i).hardness * signal[i]).v;
        widest_at_a_time<Form::widest>(
            driven, n, [lane_math](auto x) GROUP_INLINE_LAMBDA { return hyperbolic_tangents(x, lane_math); });
        for (int i = 0; i < n; ++i) signal[i] = T(driven[i]);
    } else {
        for (int i = 0; i < n; ++i) signal[i] = saturate(lanes.controls_at(i).hardness, signal[i], lane_math);
    }
    T* const out = signal;  // in place
    output_stage.run(
        n, [signal](int i) GROUP_INLINE_LAMBDA { return signal[i]; },
        [&lanes](int i) GROUP_INLINE_LAMBDA -> const auto& { return lanes.coefficients_at(i).equaliser; }, out);
    write_outputs(size, n, done, out, left, right);
}

// The voices' signal state stays in lanes from the block's first chunk to
// its last.
template <typename Form>
GROUP_INLINE void render_lanes(mydsp* const* voices, int size, int count, float* const* left, float* const* right)
{
    passes::tone_pass tone;
    passes::equaliser_compressor_pass equaliser;
    chunk_lanes<Form> lanes;
    tone_lanes<Form> chain(voices, size);
    output_stage_lanes<Form> output_stage(voices, size);
    for (int done = 0; done < count; done += group_chunk)
        render_chunk<Form>(voices, size, std::min(group_chunk, count - done), done, left, right, tone, equaliser,
                           lanes, chain, output_stage);
    chain.store(voices, size);
    output_stage.store(voices);
}

// count frames of voices in a turning rest (rest.h), as rest::render gives
// each: the carrier turns by the rest's step, alongside the equaliser and
// the compressor on the rest's saturated input.
template <typename Form>
GROUP_INLINE void render_turning_lanes(mydsp* const* voices, int size, int count, float* const* left,
                                       float* const* right)
{
    constexpr int W = Form::width;
    using V = typename Form::V;
    using T = typename Form::T;
    // Each voice's controls stand at the fixed point the rest found them
    // at, where its control pass changes nothing: the equaliser's
    // coefficients are those its cache holds for them, or made once.
    passes::equaliser_compressor_pass equaliser;
    stages::peaking_eq_coefficients_of<typename Form::C> coefficients;
    for (int k = 0; k < size; ++k) {
        mydsp& g = *voices[k];
        const block::reused<stages::peaking_eq_coefficients, 3>& cache = g.caches.equaliser;
        if (!cache.holds(g.notch_freq_s[1], g.notch_q_s[1], g.notch_gain_s[1])) {
            passes::frame_controls frame[1];
            const passes::steady steady_controls = passes::control_pass(g).run(g, 1, frame);
            equaliser.prepare(g, 1, steady_controls, frame);
        }
        set_lane<W>(coefficients, k, cache.result);
    }
    voice_lanes::repeat_lane<decltype(coefficients), W>(coefficients, size - 1);

    const auto lanes_of = [voices, size](auto value) { return gather<W>(voices, size, value); };
    stages::quadrature_of<V> car{lanes_of([](const mydsp& g) { return g.car_cos[1]; }),
                                 lanes_of([](const mydsp& g) { return g.car_sin[1]; })};
    const V step = lanes_of([](const mydsp& g) { return g.rest.carrier_step; });
    const T input{lanes_of([](const mydsp& g) { return g.rest.saturated[0]; }),
                  lanes_of([](const mydsp& g) { return g.rest.saturated[1]; })};
    const V no_impulse = lanes::splat<V>(0.0f);
    output_stage_lanes<Form> output_stage(voices, size);
    for (int done = 0; done < count; done += group_chunk) {
        const int n = std::min(group_chunk, count - done);
        T out[group_chunk];
        // One loop: the carrier's turn is the longest recurrence.
        output_stage.run_constant(n, input, coefficients, out,
                                  [&](int) GROUP_INLINE_LAMBDA { stages::rotate(car, step, no_impulse); });
        write_outputs(size, n, done, out, left, right);
    }
    output_stage.store(voices);
    for (int k = 0; k < size; ++k) {
        block::settle(voices[k]->car_cos, car.c[k]);
        block::settle(voices[k]->car_sin, car.s[k]);
    }
}

// What a group renders, in the lanes of a form.
struct whole_chain {
    template <typename Form>
    static GROUP_INLINE void render(mydsp* const* voices, int size, int count, float* const* left,
                                    float* const* right)
    {
        render_lanes<Form>(voices, size, count, left, right);
    }
};

struct turning_rest {
    template <typename Form>
    static GROUP_INLINE void render(mydsp* const* voices, int size, int count, float* const* left,
                                    float* const* right)
    {
        render_turning_lanes<Form>(voices, size, count, left, right);
    }
};

template <typename What>
void in_four_lanes(mydsp* const* voices, int size, int count, float* const* left, float* const* right)
{
    What::template render<form<4, false, 4>>(voices, size, count, left, right);
}

#if defined(LANES_EIGHT)
// Both channels of four voices in one vector of eight.
template <typename What>
__attribute__((target("avx2"))) void in_four_packed_lanes(mydsp* const* voices, int size, int count,
                                                           float* const* left, float* const* right)
{
    What::template render<form<4, true, 8>>(voices, size, count, left, right);
}

template <typename What>
__attribute__((target("avx2"))) void in_eight_lanes(mydsp* const* voices, int size, int count, float* const* left,
                                                     float* const* right)
{
    What::template render<form<8, false, 8>>(voices, size, count, left, right);
}

// With AVX-512's thirty-two registers; both channels of eight voices in one
// vector of sixteen.
template <typename What>
__attribute__((target(LANES_SIXTEEN_TARGET))) void in_four_packed_lanes_for_sixteen(mydsp* const* voices, int size,
                                                                                     int count, float* const* left,
                                                                                     float* const* right)
{
    What::template render<form<4, true, 16>>(voices, size, count, left, right);
}

template <typename What>
__attribute__((target(LANES_SIXTEEN_TARGET))) void in_sixteen_lanes(mydsp* const* voices, int size, int count,
                                                                     float* const* left, float* const* right)
{
    What::template render<form<8, true, 16>>(voices, size, count, left, right);
}
#endif

// The widest form this machine's lane math and the group's size take.
template <typename What>
void in_lanes(mydsp* const* voices, int size, int count, float* const* left, float* const* right)
{
#if defined(LANES_EIGHT)
    switch (voices[0]->lane_math) {
    case lanes::sixteen_lanes:
        if (size > 4)
            in_sixteen_lanes<What>(voices, size, count, left, right);
        else
            in_four_packed_lanes_for_sixteen<What>(voices, size, count, left, right);
        return;
    case lanes::eight_lanes:
        if (size > 4)
            in_eight_lanes<What>(voices, size, count, left, right);
        else
            in_four_packed_lanes<What>(voices, size, count, left, right);
        return;
    default: break;
    }
#endif
    in_four_lanes<What>(voices, size, count, left, right);
}

}  // namespace

int width(const mydsp& g)
{
#if defined(LANES_EIGHT)
    if (g.lane_math >= lanes::eight_lanes) return 8;
#endif
    static_cast<void>(g);
    return 4;
}

void render(mydsp* const* voices, int size, int count, float* const* left, float* const* right)
{
    // One voice, or two where their channels cannot share a vector: less
    // one after the other than in lanes.
    if (size == 1 || (size == 2 && voices[0]->lane_math < lanes::eight_lanes)) {
        for (int k = 0; k < size; ++k) passes::render(*voices[k], count, left[k], right[k]);
        return;
    }
    in_lanes<whole_chain>(voices, size, count, left, right);
}

void render_turning(mydsp* const* voices, int size, int count, float* const* left, float* const* right)
{
    in_lanes<turning_rest>(voices, size, count, left, right);
}

}  // namespace voice_group
