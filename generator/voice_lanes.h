#pragma once

// Several voices' values side by side, one voice a lane: a vector of W
// floats for a value of each voice, and a pair of them for both channels.
// Every operator applies the one-voice operation lane by lane, so each lane
// gets exactly the bits the voice's own arithmetic would give. Always
// inlined: no vector crosses a call (eight lanes live only in functions built
// for AVX2).

#include <cstring>

#include "lane_math.h"

namespace voice_lanes {

template <int W>
struct vector_of;
template <>
struct vector_of<4> {
    using type = lanes::float4;
};
template <>
struct vector_of<8> {
    using type = lanes::float8;
};
template <int W>
using floats = typename vector_of<W>::type;

// Both channels of each voice: left and right lanes.
template <typename V>
struct stereo_of {
    V l;
    V r;
};

#define VOICE_LANES_INLINE inline __attribute__((always_inline))

template <typename V>
VOICE_LANES_INLINE stereo_of<V> operator+(stereo_of<V> a, stereo_of<V> b)
{
    return {a.l + b.l, a.r + b.r};
}

template <typename V>
VOICE_LANES_INLINE stereo_of<V> operator-(stereo_of<V> a, stereo_of<V> b)
{
    return {a.l - b.l, a.r - b.r};
}

template <typename V>
VOICE_LANES_INLINE stereo_of<V> operator-(stereo_of<V> a)
{
    return {-a.l, -a.r};
}

// By a value of each voice (V) or by one for all (float); both orders, as
// the one-voice form writes them.
template <typename V, typename S>
VOICE_LANES_INLINE stereo_of<V> operator*(stereo_of<V> a, S b)
{
    return {a.l * b, a.r * b};
}

template <typename V, typename S>
VOICE_LANES_INLINE stereo_of<V> operator*(S a, stereo_of<V> b)
{
    return {a * b.l, a * b.r};
}

// The lanes of a struct of float fields (one voice's coefficients) and of
// the same struct of V fields (the group's): field by field.
template <typename Lanes, typename One>
VOICE_LANES_INLINE void set_lane(Lanes& lanes, int lane, const One& one)
{
    constexpr int fields = static_cast<int>(sizeof(One) / sizeof(float));
    constexpr int width = static_cast<int>(sizeof(Lanes) / sizeof(One));
    static_assert(sizeof(Lanes) == fields * width * sizeof(float));
    char* const out = reinterpret_cast<char*>(&lanes);
    const char* const in = reinterpret_cast<const char*>(&one);
    for (int f = 0; f < fields; ++f)
        std::memcpy(out + (f * width + lane) * sizeof(float), in + f * sizeof(float), sizeof(float));
}

// Lane `from` copied into lanes from + 1 ... W - 1 of every field: lanes no
// voice fills compute what a filled one does.
template <typename Lanes, int Width>
VOICE_LANES_INLINE void repeat_lane(Lanes& lanes, int from)
{
    constexpr int fields = static_cast<int>(sizeof(Lanes) / (Width * sizeof(float)));
    char* const values = reinterpret_cast<char*>(&lanes);
    for (int f = 0; f < fields; ++f)
        for (int k = from + 1; k < Width; ++k)
            std::memcpy(values + (f * Width + k) * sizeof(float), values + (f * Width + from) * sizeof(float),
                        sizeof(float));
}

#undef VOICE_LANES_INLINE

}  // namespace voice_lanes
