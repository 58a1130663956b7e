#include "voice_group.h"

#include <math.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "lane_math.h"
#include "passes.h"
#include "voice_lanes.h"

namespace voice_group {
namespace {

#define GROUP_INLINE inline __attribute__((always_inline))
// A lambda that returns a vector: inlined too, so that no vector crosses a
// call.
#define GROUP_INLINE_LAMBDA __attribute__((always_inline))

using block::stereo;
using voice_lanes::floats;
using voice_lanes::set_lane;

// Frames a group renders at a time: its per-frame values live on the stack.
constexpr int group_chunk = 32;

// The vectors of a group of W voices: V, a value of each voice; T, both
// channels of each voice; C, the coefficients' vectors. Packed, T is one
// vector of 2W lanes and C holds each voice's coefficient in both halves.
template <int W, bool Packed>
struct form {
    static constexpr int width = W;
    using V = floats<W>;
    using T = std::conditional_t<Packed, voice_lanes::packed_stereo<V, floats<2 * W>>, voice_lanes::stereo_of<V>>;
    using C = std::conditional_t<Packed, floats<2 * W>, V>;
};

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

// The voices' values of one field, a lane each; the lanes past the last
// voice repeat it.
template <int W, typename Get>
GROUP_INLINE floats<W> gather(mydsp* const* voices, int size, Get get)
{
    floats<W> v;
    for (int k = 0; k < W; ++k) v[k] = get(*voices[std::min(k, size - 1)]);
    return v;
}

template <typename Form, size_t N>
GROUP_INLINE typename Form::T gather_channels(mydsp* const* voices, int size, float (mydsp::*left)[N],
                                              float (mydsp::*right)[N], int frame)
{
    constexpr int W = Form::width;
    return typename Form::T{gather<W>(voices, size, [&](const mydsp& g) { return (g.*left)[frame]; }),
                            gather<W>(voices, size, [&](const mydsp& g) { return (g.*right)[frame]; })};
}

// tanf, tanhf lane by lane: by the replicas where they follow the library,
// else by the library's calls.
template <typename V>
GROUP_INLINE V tangents(V x, bool lane_math)
{
    if (!lane_math) {
        for (unsigned k = 0; k < sizeof(V) / sizeof(float); ++k) x[k] = tanf(x[k]);
        return x;
    }
    if constexpr (sizeof(V) == sizeof(lanes::float8)) return lanes::tan8(x);
    for (unsigned first = 0; first < sizeof(V) / sizeof(float); first += 4) {
        lanes::float4 four;
        std::memcpy(&four, reinterpret_cast<const char*>(&x) + first * sizeof(float), sizeof four);
        four = lanes::tan4(four);
        std::memcpy(reinterpret_cast<char*>(&x) + first * sizeof(float), &four, sizeof four);
    }
    return x;
}

// Sixteen lanes as two halves of eight: GCC's code for the sixteen-lane
// masks costs more than the second call.
template <typename V>
GROUP_INLINE V hyperbolic_tangents(V x, bool lane_math)
{
    if (!lane_math) {
        for (unsigned k = 0; k < sizeof(V) / sizeof(float); ++k) x[k] = tanhf(x[k]);
        return x;
    }
    if constexpr (sizeof(V) == sizeof(lanes::float16))
        return voice_lanes::joined(lanes::tanh_lanes(voice_lanes::low_half(x)),
                                   lanes::tanh_lanes(voice_lanes::high_half(x)));
    else
        return lanes::tanh_lanes(x);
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

// Both channels' saturation, lane by lane.
template <typename V>
GROUP_INLINE voice_lanes::stereo_of<V> saturate(V drive, voice_lanes::stereo_of<V> x, bool lane_math)
{
    return {hyperbolic_tangents(drive * x.l, lane_math), hyperbolic_tangents(drive * x.r, lane_math)};
}

template <typename V, typename P>
GROUP_INLINE voice_lanes::packed_stereo<V, P> saturate(V drive, voice_lanes::packed_stereo<V, P> x, bool lane_math)
{
    return voice_lanes::packed_stereo<V, P>(hyperbolic_tangents((drive * x).v, lane_math));
}

// The follower levels in dB over the threshold, lane by lane: the
// logarithm only in the lanes of the group's voices that are not quiet.
template <typename V>
GROUP_INLINE V over_threshold_db(V level, int size)
{
    const auto quiet = (level >= 0.0f) & (level < stages::quiet_level);
    V over = lanes::splat<V>(0.0f);
    if (lanes::any(~quiet))
        for (int k = 0; k < size; ++k)
            if (!quiet[k]) over[k] = stages::over_threshold_db(level[k]);
    return over;
}

// The voices' compressor_gain caches in lanes: a gain is recomputed in the
// lanes whose gain change differs in its bits from the last, as each
// voice's cache does, and the caches are left as theirs would be.
template <int W>
class compressor_gains {
public:
    using V = floats<W>;
    using I = lanes::ints_of<V>;

    GROUP_INLINE compressor_gains(mydsp* const* voices, int size) : size_(size)
    {
        for (int k = 0; k < W; ++k) {
            const block::reused<float, 1>& cache = voices[std::min(k, size - 1)]->caches.compressor_gain;
            key_[k] = static_cast<int32_t>(cache.key[0]);
            gain_[k] = cache.result;
            stale_[k] = cache.valid ? 0 : -1;
        }
    }

    GROUP_INLINE V of(V gain_db)
    {
        const I now = lanes::bits(gain_db);
        const I changed = (now != key_) | stale_;
        if (lanes::any(changed))
            for (int k = 0; k < size_; ++k)
                if (changed[k]) gain_[k] = stages::gain_from_db(gain_db[k]);
        key_ = now;
        stale_ = I{};
        return gain_;
    }

    GROUP_INLINE void store(mydsp* const* voices, int size) const
    {
        for (int k = 0; k < size; ++k) {
            block::reused<float, 1>& cache = voices[k]->caches.compressor_gain;
            cache.key[0] = static_cast<uint32_t>(key_[k]);
            cache.result = gain_[k];
            cache.valid = true;
        }
    }

private:
    const int size_;
    I key_;
    V gain_;
    I stale_;  // all ones in a lane whose cache holds nothing
};

// The equaliser, the level follower and the compressor of the group's
// voices in lanes, loaded from the voices and stored back into them.
template <typename Form>
class output_stage_lanes {
public:
    static constexpr int W = Form::width;
    using V = typename Form::V;
    using T = typename Form::T;

    GROUP_INLINE output_stage_lanes(mydsp* const* voices, int size)
        : size_(size),
          level_(gather<W>(voices, size, [](const mydsp& g) { return g.level_env[1]; })),
          gain_db_(gather<W>(voices, size, [](const mydsp& g) { return g.gr_db[1]; })),
          attack_pole_(lanes::splat<V>(voices[0]->attack_pole)),
          release_pole_(lanes::splat<V>(voices[0]->release_pole)),
          knee_pole_(voices[0]->knee_pole),
          knee_weight_(voices[0]->knee_weight),
          gains_(voices, size)
    {
        for (int h = 1; h < 3; ++h) eq_[h] = gather_channels<Form>(voices, size, &mydsp::eq_l, &mydsp::eq_r, h);
        eq_[0] = eq_[1];
    }

    // n frames of input(i) through the equaliser of coefficients(i) and the
    // compressor into out[i]: the follower's recurrence alone in its loop,
    // then the knee's.
    // alongside(i) runs in frame i's step of the equaliser, for a recurrence
    // of the caller's own to overlap with it.
    template <typename Input, typename Coefficients, typename Alongside = void (*)(int)>
    GROUP_INLINE void run(int n, Input input, Coefficients coefficients, T* out, Alongside alongside = [](int) {})
    {
        V levels[group_chunk];
        for (int i = 0; i < n; ++i) {
            out[i] = passes::equalise_and_follow(coefficients(i), input(i), eq_, level_, attack_pole_, release_pole_);
            levels[i] = level_;
            alongside(i);
        }
        // The logarithms and the gains' powers lane by lane where needed.
        for (int i = 0; i < n; ++i) {
            gain_db_ = stages::knee_step(over_threshold_db(levels[i], size_), gain_db_, knee_pole_, knee_weight_);
            out[i] = passes::compressed(out[i], gains_.of(gain_db_), coefficients(i).ia0);
        }
    }

    // One frame of `input` through the whole stage, for a caller whose own
    // recurrence is long enough to hide the stage's.
    template <typename Coefficients>
    GROUP_INLINE T frame(const T& input, const Coefficients& c)
    {
        const T equalised = passes::equalise_and_follow(c, input, eq_, level_, attack_pole_, release_pole_);
        gain_db_ = stages::knee_step(over_threshold_db(level_, size_), gain_db_, knee_pole_, knee_weight_);
        return passes::compressed(equalised, gains_.of(gain_db_), c.ia0);
    }

    GROUP_INLINE void store(mydsp* const* voices) const
    {
        gains_.store(voices, size_);
        for (int k = 0; k < size_; ++k) {
            mydsp& g = *voices[k];
            for (int h = 0; h < 3; ++h) {
                g.eq_l[h] = eq_[h].left()[k];
                g.eq_r[h] = eq_[h].right()[k];
            }
            block::settle(g.level_env, level_[k]);
            block::settle(g.gr_db, gain_db_[k]);
        }
    }

private:
    const int size_;
    T eq_[3];
    V level_;
    V gain_db_;
    const V attack_pole_, release_pole_;
    const float knee_pole_, knee_weight_;
    compressor_gains<W> gains_;
};

// Frames 0 ... n - 1 of out, voice k's in its lane k, into each voice's
// outputs from frame `done` on.
// W frames at a time turned from lanes into each voice's run of frames.
template <typename T>
GROUP_INLINE void write_outputs(int size, int n, int done, const T* out, float* const* left, float* const* right)
{
    using V = decltype(out[0].left());
    constexpr int W = voice_lanes::width_of<V>;
    int i = 0;
    for (; i + W <= n; i += W) {
        V lefts[W], rights[W];
        for (int j = 0; j < W; ++j) {
            lefts[j] = out[i + j].left();
            rights[j] = out[i + j].right();
        }
        voice_lanes::transpose(lefts);
        voice_lanes::transpose(rights);
        for (int k = 0; k < size; ++k) {
            std::memcpy(&left[k][done + i], &lefts[k], sizeof lefts[k]);
            std::memcpy(&right[k][done + i], &rights[k], sizeof rights[k]);
        }
    }
    for (; i < n; ++i)
        for (int k = 0; k < size; ++k) {
            left[k][done + i] = out[i].left()[k];
            right[k][done + i] = out[i].right()[k];
        }
}

// n frames of the group's chain from frame `done` on.
template <typename Form>
GROUP_INLINE void render_chunk(mydsp* const* voices, int size, int n, int done, float* const* left,
                               float* const* right, passes::tone_pass& tone,
                               passes::equaliser_compressor_pass& equaliser, chunk_lanes<Form>& lanes)
{
    constexpr int W = Form::width;
    using V = typename Form::V;
    using T = typename Form::T;
    const mydsp& first = *voices[0];
    const bool lane_math = first.lane_math != lanes::scalar_calls;

    prepare_lanes<Form>(voices, size, n, tone, equaliser, lanes);

    const auto load = [&](auto member) { return gather<W>(voices, size, [&](const mydsp& g) { return (g.*member)[1]; }); };
    stages::quadrature_of<V> mod{load(&mydsp::mod_cos), load(&mydsp::mod_sin)};
    stages::quadrature_of<V> car{load(&mydsp::car_cos), load(&mydsp::car_sin)};
    V mod_impulse = gather<W>(voices, size, [](const mydsp& g) { return static_cast<float>(1 - g.started[1]); });
    V car_impulse = mod_impulse;
    passes::filter_sections_of<T> sections{};
#define MYDSP_LOAD_SECTION(name)                                                                  \
    sections.name[1] = gather_channels<Form>(voices, size, &mydsp::name##_l, &mydsp::name##_r, 1); \
    sections.name[0] = sections.name[1];
    MYDSP_FILTER_SECTIONS(MYDSP_LOAD_SECTION)
#undef MYDSP_LOAD_SECTION
    // Loop by loop, as the one-voice passes: each recurrence alone in its
    // loop, so that the processor overlaps its frames with the independent
    // work of the loops around it.
    V steps[group_chunk];
    for (int i = 0; i < n; ++i) {
        const control_lanes<W>& f = lanes.controls_at(i);
        steps[i] = passes::modulate(mod, mod_impulse, f.modulator_step, f.index, f.sweep, first.pi_over_rate);
    }
    for (int i = 0; i < n; ++i) steps[i] = tangents(steps[i], lane_math);
    T signal[group_chunk];
    for (int i = 0; i < n; ++i) {
        const auto& c = lanes.coefficients_at(i);
        signal[i] = passes::carry_and_filter(car, car_impulse, steps[i], lanes.controls_at(i).amp, c.highpass,
                                             c.lowpass, sections);
    }
    for (int i = 0; i < n; ++i) signal[i] = saturate(lanes.controls_at(i).hardness, signal[i], lane_math);
    output_stage_lanes<Form> output_stage(voices, size);
    T* const out = signal;  // in place
    output_stage.run(
        n, [signal](int i) GROUP_INLINE_LAMBDA { return signal[i]; },
        [&lanes](int i) GROUP_INLINE_LAMBDA -> const auto& { return lanes.coefficients_at(i).equaliser; }, out);
    output_stage.store(voices);
    write_outputs(size, n, done, out, left, right);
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

template <typename Form>
GROUP_INLINE void render_lanes(mydsp* const* voices, int size, int count, float* const* left, float* const* right)
{
    passes::tone_pass tone;
    passes::equaliser_compressor_pass equaliser;
    chunk_lanes<Form> lanes;
    for (int done = 0; done < count; done += group_chunk)
        render_chunk<Form>(voices, size, std::min(group_chunk, count - done), done, left, right, tone, equaliser,
                           lanes);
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
        const bool held = cache.valid && cache.key[0] == block::bits_of(g.notch_freq_s[1]) &&
                          cache.key[1] == block::bits_of(g.notch_q_s[1]) &&
                          cache.key[2] == block::bits_of(g.notch_gain_s[1]);
        if (!held) {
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
        for (int i = 0; i < n; ++i) {
            stages::rotate(car, step, no_impulse);
            out[i] = output_stage.frame(input, coefficients);
        }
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
    What::template render<form<4, false>>(voices, size, count, left, right);
}

#if defined(LANES_EIGHT)
// Both channels of four voices in one vector of eight.
template <typename What>
__attribute__((target("avx2"))) void in_four_packed_lanes(mydsp* const* voices, int size, int count,
                                                           float* const* left, float* const* right)
{
    What::template render<form<4, true>>(voices, size, count, left, right);
}

template <typename What>
__attribute__((target("avx2"))) void in_eight_lanes(mydsp* const* voices, int size, int count, float* const* left,
                                                     float* const* right)
{
    What::template render<form<8, false>>(voices, size, count, left, right);
}

// With AVX-512's thirty-two registers; both channels of eight voices in one
// vector of sixteen.
template <typename What>
__attribute__((target(LANES_SIXTEEN_TARGET))) void in_four_packed_lanes_for_sixteen(mydsp* const* voices, int size,
                                                                                     int count, float* const* left,
                                                                                     float* const* right)
{
    What::template render<form<4, true>>(voices, size, count, left, right);
}

template <typename What>
__attribute__((target(LANES_SIXTEEN_TARGET))) void in_sixteen_lanes(mydsp* const* voices, int size, int count,
                                                                     float* const* left, float* const* right)
{
    What::template render<form<8, true>>(voices, size, count, left, right);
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

#undef GROUP_INLINE_LAMBDA
#undef GROUP_INLINE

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
