#include "lane_math.h"

#include <initializer_list>

namespace lanes {

namespace {

// Arguments spread evenly over the bit patterns, both signs, every exponent:
// every branch of both functions, and the special values.
template <typename Lanes, typename Scalar>
bool matches(Lanes lanes_function, Scalar scalar)
{
    constexpr uint32_t samples = 8192;
    constexpr uint32_t stride = 524309;  // odd, about 2^32 / samples
    float4 x;
    int filled = 0;
    bool same = true;
    auto check = [&]() {
        const float4 got = lanes_function(x);
        for (int k = 0; k < filled; ++k) {
            const float want = scalar(x[k]);
            same = same && std::memcmp(&want, &got[k], sizeof want) == 0;
        }
        filled = 0;
    };
    auto add = [&](uint32_t b) {
        float v;
        std::memcpy(&v, &b, sizeof v);
        x[filled++] = v;
        if (filled == 4) check();
    };
    for (uint32_t i = 0; i < samples; ++i) add(i * stride);
    for (uint32_t b : {0x00000000u, 0x80000000u, 0x7f800000u, 0xff800000u, 0x7fc00000u, 0x3f490fdau, 0x3f490fdbu,
                       0x42f00000u, 0x41b00000u, 0x3f800000u, 0x3eb17218u, 0x24000000u})
        add(b);
    if (filled > 0) {
        for (int k = filled; k < 4; ++k) x[k] = 0.0f;
        check();
    }
    return same;
}

}  // namespace

bool lane_math_matches_library()
{
    static const bool match = matches([](float4 x) { return tan4(x); }, [](float v) { return tanf(v); }) &&
                              matches([](float4 x) { return tanh4(x); }, [](float v) { return tanhf(v); });
    return match;
}

}  // namespace lanes
