#pragma once

// tanf and tanhf for four values at once (eight where the processor has
// AVX2, sixteen with AVX-512), each lane giving exactly the bits that the C
// library's scalar function gives (glibc 2.36's, which these follow
// operation by operation: the same constants, the same grouping, the same
// branches taken as lane masks). Four lanes cost less than two scalar calls,
// and they need no call, so the caller's state stays in registers.
//
// A lane whose argument needs what these leave to the library (tanf past
// |x| 120, NaN and infinities) is computed by the scalar function; that lane
// is rare and exact by definition. Which lanes follow this machine's library
// is checked once by available_lanes(): where none do, the caller uses the
// scalar functions throughout, so the output never depends on which one it
// took.
//
// GCC vector extensions: SSE2 on x86-64, the same lanes elsewhere. Build
// without fast-math and contraction, like every use of them.

#include <math.h>

#include <cstdint>
#include <cstring>

namespace lanes {

using float4 = float __attribute__((vector_size(16)));
using int4 = int32_t __attribute__((vector_size(16)));
using uint4 = uint32_t __attribute__((vector_size(16)));
// Eight lanes: only inside functions built for AVX2, by GCC, which inlines
// the generic functions into them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define LANES_EIGHT 1
#endif
using float8 = float __attribute__((vector_size(32)));
using int8 = int32_t __attribute__((vector_size(32)));
using uint8 = uint32_t __attribute__((vector_size(32)));
// Sixteen lanes: only inside functions built for AVX-512, likewise.
using float16 = float __attribute__((vector_size(64)));
using int16 = int32_t __attribute__((vector_size(64)));
using uint16 = uint32_t __attribute__((vector_size(64)));
using float2 = float __attribute__((vector_size(8)));
using int2 = int32_t __attribute__((vector_size(8)));
using double2 = double __attribute__((vector_size(16)));

template <typename V>
struct lane_types;
template <>
struct lane_types<float4> {
    using ints = int4;
    using uints = uint4;
};
template <>
struct lane_types<float8> {
    using ints = int8;
    using uints = uint8;
};
template <>
struct lane_types<float16> {
    using ints = int16;
    using uints = uint16;
};
template <typename V>
using ints_of = typename lane_types<V>::ints;
template <typename V>
using uints_of = typename lane_types<V>::uints;

#define LANES_INLINE inline __attribute__((always_inline))

template <typename V>
LANES_INLINE ints_of<V> bits(V x)
{
    return (ints_of<V>)x;
}

template <typename I>
LANES_INLINE auto from_bits(I b)
{
    if constexpr (sizeof(I) == 16)
        return (float4)b;
    else if constexpr (sizeof(I) == 32)
        return (float8)b;
    else
        return (float16)b;
}

template <typename I>
LANES_INLINE bool any(I mask)
{
    if constexpr (sizeof(I) == 64) {
        return any(__builtin_shufflevector(mask, mask, 0, 1, 2, 3, 4, 5, 6, 7) |
                   __builtin_shufflevector(mask, mask, 8, 9, 10, 11, 12, 13, 14, 15));
    } else if constexpr (sizeof(I) == 32) {
        return any(__builtin_shufflevector(mask, mask, 0, 1, 2, 3) | __builtin_shufflevector(mask, mask, 4, 5, 6, 7));
    } else {
#if defined(__SSE__)
        return __builtin_ia32_movmskps((float4)mask) != 0;
#else
        return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
    }
}

template <typename I, typename V>
LANES_INLINE V select(I mask, V yes, V no)
{
    return mask ? yes : no;
}

template <typename V = float4>
LANES_INLINE V splat(float v)
{
    V r;
    for (unsigned k = 0; k < sizeof(V) / sizeof(float); ++k) r[k] = v;
    return r;
}

template <typename V>
LANES_INLINE V fabs_lanes(V x)
{
    return from_bits(bits(x) & 0x7fffffff);
}

// Lanes of `mask` recomputed by a scalar function: out of line, so that the
// rare call does not cost the common path its registers.
template <typename V>
__attribute__((noinline, cold)) void scalar_lanes(const ints_of<V>& mask, const V& x, V& result,
                                                  float (*scalar)(float))
{
    for (unsigned k = 0; k < sizeof(V) / sizeof(float); ++k)
        if (mask[k]) result[k] = scalar(x[k]);
}

namespace detail {

// expm1f for the arguments tanhf gives it: 2|x| >= 2 or -2|x| > -2, with
// 2^-55 <= |x| < 22, so that none of its early returns for large or
// non-finite values applies and k is 0, -1, -2, -3 or at least 3. Where
// expm1f takes x - ln2_hi (k = 1) or leaves x as it is (k = 0), x - k ln2_hi
// is the same value, so one reduction serves every lane.
template <typename V>
LANES_INLINE V expm1_for_tanh(V x)
{
    using I = ints_of<V>;
    using U = uints_of<V>;
    const float ln2_hi = 6.9313812256e-01f, ln2_lo = 9.0580006145e-06f, invln2 = 1.4426950216e+00f;
    const float Q1 = -3.3333335072e-02f, Q2 = 1.5873016091e-03f, Q3 = -7.9365076090e-05f, Q4 = 4.0082177293e-06f,
                Q5 = -2.0109921195e-07f;
    const I hx_signed = bits(x);
    const I hx = hx_signed & 0x7fffffff;
    const I sign = hx_signed & INT32_MIN;

    // x = hi - lo + k ln2, c the rounding error of hi - lo.
    const I reduced = hx > 0x3eb17218;
    const I near_one = hx < 0x3F851592;
    const V half = from_bits(bits(splat<V>(0.5f)) | sign);
    const I k_general = __builtin_convertvector(invln2 * x + half, I);
    const I k = reduced & (near_one ? (hx_signed >> 31) | 1 : k_general);
    const V t_k = __builtin_convertvector(k, V);
    const V hi = x - t_k * ln2_hi;
    const V lo = t_k * ln2_lo;
    const V xr = hi - lo;
    const V c = (hi - xr) - lo;

    const V hfx = 0.5f * xr;
    const V hxs = xr * hfx;
    const V r1 = 1.0f + hxs * (Q1 + hxs * (Q2 + hxs * (Q3 + hxs * (Q4 + hxs * Q5))));
    const V t = 3.0f - r1 * hfx;
    V e = hxs * ((r1 - t) / (6.0f - xr * t));
    const V unreduced_result = xr - (xr * e - hxs);

    e = (xr * (e - c) - c);
    e -= hxs;
    const V minus_one_result = 0.5f * (xr - e) - 0.5f;
    // The exponent adjustments wrap as the library's integer arithmetic does.
    const auto scale = [k](V v) { return from_bits((I)((U)bits(v) + ((U)k << 23))); };
    // k <= -2 or k > 56.
    const V wide_result = scale(1.0f - (e - xr)) - 1.0f;
    V result = select(k == -1, minus_one_result, wide_result);
    result = select(k == 0, unreduced_result, result);
    // 2 <= k <= 56, as one unsigned compare: GCC builds the two compares'
    // conjunction lane by lane in sixteen lanes.
    const I middle = (I)((U)k - 2u <= 54u);
    if (any(middle)) {
        // 2 <= k < 23: t = 1 - 2^-k, exact in float; 23 <= k <= 56.
        const V two_to_minus_k = from_bits((I)((U)(0x7f - k) << 23));
        const V middle_result = scale((1.0f - two_to_minus_k) - (e - xr));
        const V high_result = scale((xr - (e + two_to_minus_k)) + 1.0f);
        const V middle_or_high = select(k < 23, middle_result, high_result);
        result = select(middle, middle_or_high, result);
    }
    // |x| < 2^-25: x itself.
    return select(hx < 0x33000000, x, result);
}

}  // namespace detail

// tanhf lane by lane, for four lanes (tanh4) or, in functions built for
// AVX2, eight.
template <typename V>
LANES_INLINE V tanh_lanes(V x)
{
    using I = ints_of<V>;
    const I jx = bits(x);
    const I ix = jx & 0x7fffffff;
    const I sign = jx & INT32_MIN;
    const I large = ix >= 0x3f800000;
    const I saturated = ix >= 0x41b00000;  // |x| >= 22, inf, NaN
    // expm1 of 2|x| from |x| = 1 up, of -2|x| below; of 0 where its result
    // is not used, so that every lane's k is in range.
    const V twice = 2.0f * from_bits(ix & ~saturated);
    const V t = detail::expm1_for_tanh(from_bits(bits(twice) | (~large & INT32_MIN)));
    const V quotient = select(large, splat<V>(2.0f), -t) / (t + 2.0f);
    V z = select(large, 1.0f - quotient, quotient);
    z = select(saturated, splat<V>(1.0f - 1.0e-30f), z);
    // z is never NaN: the sign bit of x is the sign of the result.
    V result = from_bits(bits(z) | sign);
    result = select(ix < 0x24000000, x * (1.0f + x), result);  // |x| < 2^-55, zeros
    const I not_finite = ix >= 0x7f800000;
    if (any(not_finite)) scalar_lanes(not_finite, x, result, tanhf);
    return result;
}

LANES_INLINE float4 tanh4(float4 x)
{
    return tanh_lanes(x);
}

namespace detail {

// The tangent polynomial of x + y for |x + y| <= pi/4, iy = 1 for tan and -1
// for -1/tan, per lane.
template <typename V>
LANES_INLINE V kernel_tan(V x, V y, ints_of<V> iy, bool any_minus_one)
{
    using I = ints_of<V>;
    const float pio4 = 7.8539812565e-01f, pio4lo = 3.7748947079e-08f;
    const float T0 = 3.3333334327e-01f, T1 = 1.3333334029e-01f, T2 = 5.3968254477e-02f, T3 = 2.1869488060e-02f,
                T4 = 8.8632395491e-03f, T5 = 3.5920790397e-03f, T6 = 1.4562094584e-03f, T7 = 5.8804126456e-04f,
                T8 = 2.4646313977e-04f, T9 = 7.8179444245e-05f, T10 = 7.1407252108e-05f, T11 = -1.8558637748e-05f,
                T12 = 2.5907305826e-05f;
    const I hx = bits(x);
    const I ix = hx & 0x7fffffff;
    const V sign = select(hx < 0, splat<V>(-1.0f), splat<V>(1.0f));
    const V fiy = __builtin_convertvector(iy, V);

    // |x| >= 0.6744: tan(pi/4 - x) from the polynomial instead.
    const I big = ix >= 0x3f2ca140;
    const bool any_big = any(big);
    V big_near_pio4 = splat<V>(0.0f);
    I big_tiny = I{};
    if (any_big) {
        const V ax = select(hx < 0, -x, x);
        const V ay = select(hx < 0, -y, y);
        const V moved = (pio4 - ax) + (pio4lo - ay);
        x = select(big, moved, x);
        y = select(big, splat<V>(0.0f), y);
        big_tiny = big & (bits(fabs_lanes(moved)) < 0x39000000);  // |x| < 2^-13
        big_near_pio4 = (sign * fiy) * (1.0f - (2.0f * fiy) * moved);
    }

    const V z = x * x;
    const V w = z * z;
    V r = T1 + w * (T3 + w * (T5 + w * (T7 + w * (T9 + w * T11))));
    V v = z * (T2 + w * (T4 + w * (T6 + w * (T8 + w * (T10 + w * T12)))));
    const V s = z * x;
    r = y + z * (s * (r + v) + y);
    r += T0 * s;
    const V sum = x + r;
    V result = sum;

    if (any_minus_one) {
        // -1/(x + r), accurately.
        const V z_high = from_bits(bits(sum) & -4096);
        const V v_low = r - (z_high - x);
        const V a = -1.0f / sum;
        const V t_high = from_bits(bits(a) & -4096);
        const V s_one = 1.0f + t_high * z_high;
        result = select(iy == 1, result, t_high + a * (s_one + t_high * v_low));
    }
    if (any_big) {
        const V near_pio4 = sign * (fiy - 2.0f * (x - (sum * sum / (sum + fiy) - r)));
        result = select(big, near_pio4, result);
        result = select(big_tiny, big_near_pio4, result);
    }

    // |x| < 2^-13: x, or -1/x (1/|x| at 0).
    const I tiny = (ix < 0x39000000) & ~big;
    if (any(tiny)) {
        const V minus_inverse = select(ix == 0, 1.0f / fabs_lanes(x), -1.0f / x);
        result = select(tiny, select(iy == 1, x, minus_inverse), result);
    }
    return result;
}

}  // namespace detail

LANES_INLINE float4 tan4(float4 x)
{
    const int4 ix = bits(x) & 0x7fffffff;
    const int4 reduce = ix > 0x3f490fda;  // |x| > pi/4
    const int4 to_library = ix >= 0x42f00000;  // |x| >= 120, inf, NaN
    float4 result;
    if (!any(reduce)) {
        result = detail::kernel_tan(x, splat(0.0f), int4{1, 1, 1, 1}, false);
    } else {
        // x - n pi/2 in double; the quadrant n from 2/pi scaled by 2^24.
        const double hpi_inv = 0x1.45F306DC9C883p+23, hpi = 0x1.921FB54442D18p0;
        // 0 in the library's lanes, so that every lane's n is in range.
        const float4 in_range = from_bits(bits(x) & ~to_library);
        const float2 halves[2] = {__builtin_shufflevector(in_range, in_range, 0, 1),
                                  __builtin_shufflevector(in_range, in_range, 2, 3)};
        float2 y0[2], y1[2];
        int2 n[2];
        for (int h = 0; h < 2; ++h) {
            const double2 d = __builtin_convertvector(halves[h], double2);
            n[h] = (__builtin_convertvector(d * hpi_inv, int2) + 0x800000) >> 24;
            const double2 reduced = d - __builtin_convertvector(n[h], double2) * hpi;
            y0[h] = __builtin_convertvector(reduced, float2);
            y1[h] = __builtin_convertvector(reduced - __builtin_convertvector(y0[h], double2), float2);
        }
        const float4 hi = __builtin_shufflevector(y0[0], y0[1], 0, 1, 2, 3);
        const float4 lo = __builtin_shufflevector(y1[0], y1[1], 0, 1, 2, 3);
        const int4 quadrant = __builtin_shufflevector(n[0], n[1], 0, 1, 2, 3);
        const int4 iy = reduce ? 1 - ((quadrant & 1) << 1) : 1;
        result = detail::kernel_tan(select(reduce, hi, x), select(reduce, lo, splat(0.0f)), iy, any(iy != 1));
    }
    if (any(to_library)) scalar_lanes(to_library, x, result, tanf);
    return result;
}

// tanf lane by lane for eight lanes, in functions built for AVX2: the
// polynomial in eight lanes where no lane needs reducing (the common case),
// four by four otherwise.
LANES_INLINE float8 tan8(float8 x)
{
    const int8 ix = bits(x) & 0x7fffffff;
    if (!any(ix > 0x3f490fda))  // |x| > pi/4
        return detail::kernel_tan(x, splat<float8>(0.0f), int8{} + 1, false);
    const float4 low = tan4(__builtin_shufflevector(x, x, 0, 1, 2, 3));
    const float4 high = tan4(__builtin_shufflevector(x, x, 4, 5, 6, 7));
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

// tanf lane by lane for sixteen lanes, in functions built for AVX-512, as
// tan8 does for eight.
LANES_INLINE float16 tan16(float16 x)
{
    const int16 ix = bits(x) & 0x7fffffff;
    if (!any(ix > 0x3f490fda))  // |x| > pi/4
        return detail::kernel_tan(x, splat<float16>(0.0f), int16{} + 1, false);
    const float8 low = tan8(__builtin_shufflevector(x, x, 0, 1, 2, 3, 4, 5, 6, 7));
    const float8 high = tan8(__builtin_shufflevector(x, x, 8, 9, 10, 11, 12, 13, 14, 15));
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

// What follows this machine's tanf and tanhf: compared on a spread of
// arguments over every branch. Computed once, off the audio thread.
enum available : int32_t {
    scalar_calls = 0,  // neither: call the library
    four_lanes = 1,    // tan4 and tanh4
    eight_lanes = 2,   // and tan8, tanh_lanes on float8, in functions built for AVX2
    sixteen_lanes = 3, // and tan16, tanh_lanes on float16, in functions built
                       // for AVX-512
};

// What functions built for sixteen lanes may use.
#define LANES_SIXTEEN_TARGET "avx2,avx512f,avx512vl,avx512dq,avx512bw"
// Whether this processor has all of it.
bool has_sixteen_lanes();

available available_lanes();

#undef LANES_INLINE

}  // namespace lanes
