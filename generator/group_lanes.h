#pragma once

// What every part of a voice group shares: its vector forms, the loads of
// the voices' fields into lanes and the library functions lane by lane.
// Only for the voice groups' own sources: everything is always inlined into
// the functions built for each lane form.

#include <math.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "lane_math.h"
#include "mydsp.h"
#include "voice_lanes.h"

#define GROUP_INLINE inline __attribute__((always_inline))
// A lambda that returns a vector: inlined too, so that no vector crosses a
// call.
#define GROUP_INLINE_LAMBDA __attribute__((always_inline))

namespace voice_group {

using voice_lanes::floats;

// Frames a group renders at a time: its per-frame values live on the stack.
constexpr int group_chunk = 32;

// The vectors of a group of W voices: V, a value of each voice; T, both
// channels of each voice; C, the coefficients' vectors. Packed, T is one
// vector of 2W lanes and C holds each voice's coefficient in both halves.
// Widest: the most lanes a vector has in the functions built for the form.
template <int W, bool Packed, int Widest>
struct form {
    static constexpr int width = W;
    static constexpr bool packed = Packed;
    static constexpr int widest = Widest;
    using V = floats<W>;
    using T = std::conditional_t<Packed, voice_lanes::packed_stereo<V, floats<2 * W>>, voice_lanes::stereo_of<V>>;
    using C = std::conditional_t<Packed, floats<2 * W>, V>;
};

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
    if constexpr (sizeof(V) == sizeof(lanes::float16)) return lanes::tan16(x);
    if constexpr (sizeof(V) == sizeof(lanes::float8)) return lanes::tan8(x);
    for (unsigned first = 0; first < sizeof(V) / sizeof(float); first += 4) {
        lanes::float4 four;
        std::memcpy(&four, reinterpret_cast<const char*>(&x) + first * sizeof(float), sizeof four);
        four = lanes::tan4(four);
        std::memcpy(reinterpret_cast<char*>(&x) + first * sizeof(float), &four, sizeof four);
    }
    return x;
}

template <typename V>
GROUP_INLINE V hyperbolic_tangents(V x, bool lane_math)
{
    if (!lane_math) {
        for (unsigned k = 0; k < sizeof(V) / sizeof(float); ++k) x[k] = tanhf(x[k]);
        return x;
    }
    return lanes::tanh_lanes(x);
}

// f(x[i]) for n vectors in a row, `Widest` lanes at a time where they are
// narrower: a replica's call costs its latency, about the same at any
// width, so several frames share one.
template <int Widest, typename X, typename F>
GROUP_INLINE void widest_at_a_time(X* x, int n, F f)
{
    constexpr int per_call = static_cast<int>(Widest * sizeof(float) / sizeof(X));
    int i = 0;
    if constexpr (per_call > 1)
        for (; i + per_call <= n; i += per_call) {
            floats<Widest> v;
            std::memcpy(&v, x + i, sizeof v);
            v = f(v);
            std::memcpy(x + i, &v, sizeof v);
        }
    for (; i < n; ++i) x[i] = f(x[i]);
}

}  // namespace voice_group
