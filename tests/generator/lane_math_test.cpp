// The four-lane tan and tanh against the C library's scalar functions on a
// sample of every branch; every float is checked by lane_math_exhaustive.
#include <gtest/gtest.h>

#include <math.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "float_mode.h"
#include "lane_math.h"

#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

namespace {

using lanes::float4;

// Compares the bits of lanes::tan4 and lanes::tanh4 with those of tanf and tanhf. The range tables
// go through expect_follows, which hands one range at a time to first_mismatch; that fills vectors
// of four random arguments and stops at the first lane that differs. Zeros, infinities, NaN and
// the floats nearest pi/2 have a test of their own, and these comparisons run with a DenormalMode
// in place. The last test checks which lane width available_lanes reports.
struct Range {
    const char* name;
    float low, high;  // magnitudes, drawn evenly in the exponent
};

// The first argument in `samples` draws from the range (either sign) whose
// lane result has other bits than the scalar function's; 0 if none.
template <typename Lanes, typename Scalar>
uint32_t first_mismatch(const Range& range, Lanes lanes_function, Scalar scalar, int samples)
{
    // The fixed seed, with a new generator for each call, repeats the same arguments on every run,
    // so a failure can be reproduced.
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> exponent(std::log2(range.low), std::log2(range.high));
    for (int i = 0; i < samples; i += 4) {
        float4 x;
        for (int k = 0; k < 4; ++k) {
            // An even draw of the values themselves would put about half of 120 ... 3e38 above
            // 1.5e38; drawn by exponent, each doubling gets an equal share.
            const float magnitude = static_cast<float>(std::exp2(exponent(random)));
            x[k] = (random() & 1) ? -magnitude : magnitude;
        }
        const float4 got = lanes_function(x);
        for (int k = 0; k < 4; ++k) {
            const float want = scalar(x[k]);
            // Bits rather than ==, which would take -0 for 0 and call two equal NaNs different.
            if (std::memcmp(&want, &got[k], sizeof want) != 0) {
                uint32_t b;
                std::memcpy(&b, &x[k], sizeof b);
                return b;
            }
        }
    }
    return 0;
}

// Each range starts where the one before ends, so no magnitude is left out from the smallest
// subnormal, to which 1e-45f rounds, up to 3e38.
const Range tan_ranges[] = {
    {"Subnormal", 1e-45f, 1e-38f},     {"Tiny", 1e-38f, 1.2e-4f},       {"Small", 1.2e-4f, 0.6744f},
    {"NearQuarterPi", 0.6744f, 0.7854f}, {"Reduced", 0.7854f, 120.0f}, {"Library", 120.0f, 3e38f},
};

const Range tanh_ranges[] = {
    {"Subnormal", 1e-45f, 1e-38f}, {"Tiny", 1e-38f, 3e-8f}, {"Small", 3e-8f, 0.35f}, {"BelowOne", 0.35f, 1.0f},
    {"AboveOne", 1.0f, 22.0f},     {"Saturated", 22.0f, 3e38f},
};

class LaneMath : public testing::TestWithParam<bool> {};

// Samples of every range through the lanes and through the library.
template <size_t N, typename Lanes, typename Library>
void expect_follows(const Range (&ranges)[N], Lanes lanes_call, Library library_call)
{
    // 40000 samples are 10000 vectors. A failure prints the argument's bits as a decimal integer:
    // 1065353216 is 1.0f.
    for (const Range& range : ranges) EXPECT_EQ(first_mismatch(range, lanes_call, library_call, 40000), 0u) << range.name;
}

TEST_P(LaneMath, TanFollowsTheLibraryOnEveryBranch)
{
    const DenormalMode mode(GetParam());
    expect_follows(tan_ranges, [](float4 x) { return lanes::tan4(x); }, [](float v) { return tanf(v); });
}

TEST_P(LaneMath, TanhFollowsTheLibraryOnEveryBranch)
{
    const DenormalMode mode(GetParam());
    expect_follows(tanh_ranges, [](float4 x) { return lanes::tanh4(x); }, [](float v) { return tanhf(v); });
}

TEST_P(LaneMath, SpecialValuesKeepTheLibrarysBits)
{
    const DenormalMode mode(GetParam());
    const float inf = INFINITY;
    const float4 x{0.0f, -0.0f, inf, -inf};
    // 1.5707964f lies just above pi/2, so its tangent is huge and negative.
    const float4 nan{NAN, -NAN, 1.5707964f, -1.5707964f};
    const float4 results[] = {lanes::tan4(x), lanes::tanh4(x), lanes::tan4(nan), lanes::tanh4(nan)};
    for (int k = 0; k < 4; ++k) {
        const float t = tanf(x[k]), th = tanhf(x[k]), tn = tanf(nan[k]), thn = tanhf(nan[k]);
        EXPECT_EQ(std::memcmp(&results[0][k], &t, 4), 0) << "tan " << x[k];
        EXPECT_EQ(std::memcmp(&results[1][k], &th, 4), 0) << "tanh " << x[k];
        EXPECT_EQ(std::memcmp(&results[2][k], &tn, 4), 0) << "tan " << nan[k];
        EXPECT_EQ(std::memcmp(&results[3][k], &thn, 4), 0) << "tanh " << nan[k];
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, LaneMath, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& mode) {
                             return mode.param ? std::string("Flushed") : std::string("Default");
                         });

TEST(LaneMathProbe, AcceptsTheLibraryTheLanesFollow)
{
#if defined(__GLIBC__) && defined(__x86_64__)
    if (std::strcmp(gnu_get_libc_version(), "2.36") != 0) GTEST_SKIP() << "the lanes follow glibc 2.36";
    lanes::available expected = lanes::four_lanes;
#if defined(LANES_EIGHT)
    __builtin_cpu_init();
    // Sixteen lanes are expected only where AVX2 is present too; without AVX2 the expectation
    // stays at four.
    if (__builtin_cpu_supports("avx2")) expected = lanes::has_sixteen_lanes() ? lanes::sixteen_lanes : lanes::eight_lanes;
#endif
    EXPECT_EQ(lanes::available_lanes(), expected);
#else
    GTEST_SKIP() << "the lanes follow glibc 2.36 on x86-64";
#endif
}

}  // namespace
