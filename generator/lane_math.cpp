/*
 * Decides at run time how many lanes the vector tangent and hyperbolic tangent may use, by
 * comparing them bit for bit with tanf and tanhf on a fixed set of samples. The probe climbs from
 * four lanes to eight and sixteen, stopping at the first width that the processor lacks or that
 * differs. The answer is computed once and then kept.
 */
#include "lane_math.h"

#include <initializer_list>

namespace lanes {

namespace {

// A multiple of 16, so loads of any width end exactly at the array's end: 8208 / 16 = 513. The 12
// special values leave 4 zeros.
constexpr int sample_count = 8192 + 16;

// Arguments spread evenly over the bit patterns, both signs, every exponent:
// every branch of both functions; then the special values, then zeros.
void sample_arguments(float (&x)[sample_count])
{
    // The last product, 8191 * 524309 = 4294615019, stays below 2^32, so no pattern repeats; being
    // odd, the stride varies the low mantissa bits too.
    constexpr uint32_t stride = 524309;  // odd, about 2^32 / 8192
    int filled = 0;
    const auto add = [&](uint32_t b) { std::memcpy(&x[filled++], &b, sizeof b); };
    for (uint32_t i = 0; i < 8192; ++i) add(i * stride);
    for (uint32_t b : {0x00000000u, 0x80000000u, 0x7f800000u, 0xff800000u, 0x7fc00000u, 0x3f490fdau, 0x3f490fdbu,
                       0x42f00000u, 0x41b00000u, 0x3f800000u, 0x3eb17218u, 0x24000000u})
        add(b);
    while (filled < sample_count) add(0);
}

bool same_bits(float a, float b)
{
    // Unlike ==, this tells 0 from -0 and lets a NaN match an identical NaN.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline __attribute__((always_inline)) float4 tangents(float4 x)
{
    return tan4(x);
}

#if defined(LANES_EIGHT)
inline __attribute__((always_inline)) float8 tangents(float8 x)
{
    return tan8(x);
}

inline __attribute__((always_inline)) float16 tangents(float16 x)
{
    return tan16(x);
}
#endif

// Every sample through the replicas in lanes of V.
template <typename V>
inline __attribute__((always_inline)) bool lanes_match(const float (&x)[sample_count])
{
    constexpr int width = static_cast<int>(sizeof(V) / sizeof(float));
    bool same = true;
    for (int i = 0; i < sample_count; i += width) {
        V v;
        std::memcpy(&v, &x[i], sizeof v);
        const V t = tangents(v), th = tanh_lanes(v);
        for (int k = 0; k < width; ++k)
            same = same && same_bits(t[k], tanf(v[k])) && same_bits(th[k], tanhf(v[k]));
    }
    return same;
}

#if defined(LANES_EIGHT)
__attribute__((target("avx2"))) bool eight_lanes_match(const float (&x)[sample_count])
{
    return lanes_match<float8>(x);
}

// Eight and sixteen lanes, built as the sixteen-lane groups are.
__attribute__((target(LANES_SIXTEEN_TARGET))) bool sixteen_lanes_match(const float (&x)[sample_count])
{
    return lanes_match<float8>(x) && lanes_match<float16>(x);
}
#endif

available probe()
{
    float x[sample_count];
    sample_arguments(x);
    if (!lanes_match<float4>(x)) return scalar_calls;
#if defined(LANES_EIGHT)
    __builtin_cpu_init();
    // The processor check must come first: eight_lanes_match itself may contain AVX2 instructions.
    if (!__builtin_cpu_supports("avx2") || !eight_lanes_match(x)) return four_lanes;
    if (has_sixteen_lanes() && sixteen_lanes_match(x)) return sixteen_lanes;
    return eight_lanes;
#endif
    return four_lanes;
}

}  // namespace

bool has_sixteen_lanes()
{
#if defined(LANES_EIGHT)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
#else
    return false;
#endif
}

available available_lanes()
{
    static const available found = probe();
    return found;
}

}  // namespace lanes
