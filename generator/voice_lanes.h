#pragma once

// Several voices' values side by side, one voice a lane: a vector of W
// floats for a value of each voice, and for both channels either a pair of
// them or one vector of 2W lanes (left in the low half, right in the high),
// whose channel steps take one instruction where the pair takes two.
// Every operator applies the one-voice operation lane by lane, so each lane
// gets exactly the bits the voice's own arithmetic would give. Always
// inlined: no vector crosses a call (eight lanes live only in functions built
// for AVX2).

#include <cstring>
#include <type_traits>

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
template <>
struct vector_of<16> {
    using type = lanes::float16;
};
template <int W>
using floats = typename vector_of<W>::type;

#define VOICE_LANES_INLINE inline __attribute__((always_inline))

template <typename V>
constexpr int width_of = static_cast<int>(sizeof(V) / sizeof(float));

// Both channels of each voice: left and right lanes.
template <typename V>
struct stereo_of {
    V l;
    V r;

    VOICE_LANES_INLINE V left() const { return l; }
    VOICE_LANES_INLINE V right() const { return r; }
};

// The two halves of a vector of 2W lanes, and the vector of two halves.
VOICE_LANES_INLINE lanes::float8 joined(lanes::float4 low, lanes::float4 high)
{
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

VOICE_LANES_INLINE lanes::float16 joined(lanes::float8 low, lanes::float8 high)
{
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

VOICE_LANES_INLINE lanes::float4 low_half(lanes::float8 x)
{
    return __builtin_shufflevector(x, x, 0, 1, 2, 3);
}

VOICE_LANES_INLINE lanes::float4 high_half(lanes::float8 x)
{
    return __builtin_shufflevector(x, x, 4, 5, 6, 7);
}

VOICE_LANES_INLINE lanes::float8 low_half(lanes::float16 x)
{
    return __builtin_shufflevector(x, x, 0, 1, 2, 3, 4, 5, 6, 7);
}

VOICE_LANES_INLINE lanes::float8 high_half(lanes::float16 x)
{
    return __builtin_shufflevector(x, x, 8, 9, 10, 11, 12, 13, 14, 15);
}

// Both channels of each voice in one vector P of twice V's lanes.
template <typename V, typename P>
struct packed_stereo {
    static_assert(sizeof(P) == 2 * sizeof(V));
    P v;

    packed_stereo() = default;
    VOICE_LANES_INLINE explicit packed_stereo(P both) : v(both) {}
    VOICE_LANES_INLINE packed_stereo(V left, V right) : v(joined(left, right)) {}
    VOICE_LANES_INLINE V left() const { return low_half(v); }
    VOICE_LANES_INLINE V right() const { return high_half(v); }
};

template <typename T>
struct is_packed : std::false_type {};
template <typename V, typename P>
struct is_packed<packed_stereo<V, P>> : std::true_type {};

// Rows of W lanes turned into columns: row k afterwards holds lane k of
// every row before.
VOICE_LANES_INLINE void transpose(lanes::float4 (&r)[4])
{
    const lanes::float4 t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
    const lanes::float4 t1 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
    const lanes::float4 t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
    const lanes::float4 t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
    r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

VOICE_LANES_INLINE void transpose(lanes::float8 (&r)[8])
{
    lanes::float8 t[8], u[8];
    for (int j = 0; j < 8; j += 2) {
        t[j] = __builtin_shufflevector(r[j], r[j + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[j + 1] = __builtin_shufflevector(r[j], r[j + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int j = 0; j < 8; j += 4) {
        u[j] = __builtin_shufflevector(t[j], t[j + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        u[j + 1] = __builtin_shufflevector(t[j], t[j + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        u[j + 2] = __builtin_shufflevector(t[j + 1], t[j + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        u[j + 3] = __builtin_shufflevector(t[j + 1], t[j + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    for (int j = 0; j < 4; ++j) {
        r[j] = __builtin_shufflevector(u[j], u[j + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        r[j + 4] = __builtin_shufflevector(u[j], u[j + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// Both halves of W rows of 2W lanes transposed at once, as two squares of
// W: row k afterwards holds lane k of every row before in its low half and
// lane W + k in its high half (a packed pair's left and right of voice k).
VOICE_LANES_INLINE void transpose_halves(lanes::float8 (&r)[4])
{
    const lanes::float8 t0 = __builtin_shufflevector(r[0], r[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const lanes::float8 t1 = __builtin_shufflevector(r[0], r[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const lanes::float8 t2 = __builtin_shufflevector(r[2], r[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const lanes::float8 t3 = __builtin_shufflevector(r[2], r[3], 2, 10, 3, 11, 6, 14, 7, 15);
    r[0] = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    r[1] = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    r[2] = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    r[3] = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
}

VOICE_LANES_INLINE void transpose_halves(lanes::float16 (&r)[8])
{
    lanes::float16 t[8], u[8];
    for (int j = 0; j < 8; j += 2) {
        t[j] = __builtin_shufflevector(r[j], r[j + 1], 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
        t[j + 1] = __builtin_shufflevector(r[j], r[j + 1], 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
    }
    for (int j = 0; j < 8; j += 4) {
        u[j] = __builtin_shufflevector(t[j], t[j + 2], 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
        u[j + 1] = __builtin_shufflevector(t[j], t[j + 2], 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
        u[j + 2] = __builtin_shufflevector(t[j + 1], t[j + 3], 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
        u[j + 3] =
            __builtin_shufflevector(t[j + 1], t[j + 3], 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
    }
    for (int j = 0; j < 4; ++j) {
        r[j] = __builtin_shufflevector(u[j], u[j + 4], 0, 1, 2, 3, 16, 17, 18, 19, 8, 9, 10, 11, 24, 25, 26, 27);
        r[j + 4] = __builtin_shufflevector(u[j], u[j + 4], 4, 5, 6, 7, 20, 21, 22, 23, 12, 13, 14, 15, 28, 29, 30, 31);
    }
}

// A value for both channels of a packed pair: a float in every lane, a
// value of each voice (V) in both halves, a packed value as it is.
template <typename V, typename P, typename S>
VOICE_LANES_INLINE P for_both_channels(S x)
{
    if constexpr (sizeof(S) == sizeof(float))
        return lanes::splat<P>(x);
    else if constexpr (sizeof(S) == sizeof(V))
        return joined(x, x);
    else
        return x;
}

template <typename V, typename P>
VOICE_LANES_INLINE packed_stereo<V, P> operator+(packed_stereo<V, P> a, packed_stereo<V, P> b)
{
    return packed_stereo<V, P>(a.v + b.v);
}

template <typename V, typename P>
VOICE_LANES_INLINE packed_stereo<V, P> operator-(packed_stereo<V, P> a, packed_stereo<V, P> b)
{
    return packed_stereo<V, P>(a.v - b.v);
}

template <typename V, typename P>
VOICE_LANES_INLINE packed_stereo<V, P> operator-(packed_stereo<V, P> a)
{
    return packed_stereo<V, P>(-a.v);
}

template <typename V, typename P, typename S>
VOICE_LANES_INLINE packed_stereo<V, P> operator*(packed_stereo<V, P> a, S b)
{
    return packed_stereo<V, P>(a.v * for_both_channels<V, P>(b));
}

template <typename V, typename P, typename S>
VOICE_LANES_INLINE packed_stereo<V, P> operator*(S a, packed_stereo<V, P> b)
{
    return packed_stereo<V, P>(for_both_channels<V, P>(a) * b.v);
}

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

// Lane `lane` of a struct of float fields (one voice's coefficients) in the
// same struct of vector fields (the group's), field by field: in each group
// of W lanes of the field (both halves of a packed field).
template <int W, typename Lanes, typename One>
VOICE_LANES_INLINE void set_lane(Lanes& lanes, int lane, const One& one)
{
    constexpr int fields = static_cast<int>(sizeof(One) / sizeof(float));
    constexpr int copies = static_cast<int>(sizeof(Lanes) / (sizeof(One) * W));
    static_assert(sizeof(Lanes) == fields * copies * W * sizeof(float));
    char* const out = reinterpret_cast<char*>(&lanes);
    const char* const in = reinterpret_cast<const char*>(&one);
    for (int f = 0; f < fields; ++f)
        for (int c = 0; c < copies; ++c)
            std::memcpy(out + ((f * copies + c) * W + lane) * sizeof(float), in + f * sizeof(float), sizeof(float));
}

// Lane `from` copied into lanes from + 1 ... W - 1 of every group of W
// lanes: lanes no voice fills compute what a filled one does.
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
