#include "lane_math.h"

#include <initializer_list>

namespace lanes {

namespace {

constexpr int sample_count = 8192 + 16;

// Arguments spread evenly over the bit patterns, both signs, every exponent:
// every branch of both functions; then the special values, then zeros.
void sample_arguments(float (&x)[sample_count])
{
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
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool four_lanes_match(const float (&x)[sample_count])
{
    bool same = true;
    for (int i = 0; i < sample_count; i += 4) {
        float4 v;
        std::memcpy(&v, &x[i], sizeof v);
        const float4 t = tan4(v), th = tanh4(v);
        for (int k = 0; k < 4; ++k) same = same && same_bits(t[k], tanf(v[k])) && same_bits(th[k], tanhf(v[k]));
    }
    return same;
}

#if defined(LANES_EIGHT)
inline __attribute__((always_inline)) bool eight_lanes_match_here(const float (&x)[sample_count])
{
    bool same = true;
    for (int i = 0; i < sample_count; i += 8) {
        float8 v;
        std::memcpy(&v, &x[i], sizeof v);
        const float8 t = tan8(v), th = tanh_lanes(v);
        for (int k = 0; k < 8; ++k) same = same && same_bits(t[k], tanf(v[k])) && same_bits(th[k], tanhf(v[k]));
    }
    return same;
}

__attribute__((target("avx2"))) bool eight_lanes_match(const float (&x)[sample_count])
{
    return eight_lanes_match_here(x);
}

// Eight and sixteen lanes, built as the sixteen-lane groups are.
__attribute__((target(LANES_SIXTEEN_TARGET))) bool sixteen_lanes_match(const float (&x)[sample_count])
{
    bool same = eight_lanes_match_here(x);
    for (int i = 0; i < sample_count; i += 16) {
        float16 v;
        std::memcpy(&v, &x[i], sizeof v);
        const float16 t = tan16(v), th = tanh_lanes(v);
        for (int k = 0; k < 16; ++k) same = same && same_bits(t[k], tanf(v[k])) && same_bits(th[k], tanhf(v[k]));
    }
    return same;
}
#endif

available probe()
{
    float x[sample_count];
    sample_arguments(x);
    if (!four_lanes_match(x)) return scalar_calls;
#if defined(LANES_EIGHT)
    __builtin_cpu_init();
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
