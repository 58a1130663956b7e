// The compressor skips its logarithm for follower levels from 0 up to
// stages::quiet_level. That is only right if the full expression,
// max(20 log10f(level) + 6, 0), is exactly +0 for every one of those floats
// with the mathematical library in use: checked here one float at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "output_stage.h"

namespace {

uint32_t bits_of(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

float float_of(uint32_t b)
{
    float x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// The expression as the compressor defines it.
float over_threshold_in_full(float level)
{
    return std::max(20.0f * log10f(level) + 6.0f, 0.0f);
}

// Counts the floats with bit patterns first .. last - 1 whose expression is
// not +0; remembers the first of them.
uint32_t count_not_plus_zero(uint32_t first, uint32_t last, float& example)
{
    uint32_t wrong = 0;
    for (uint32_t b = first; b < last; ++b) {
        const float level = float_of(b);
        if (bits_of(over_threshold_in_full(level)) != 0u) {
            if (wrong == 0) example = level;
            ++wrong;
        }
    }
    return wrong;
}

TEST(CompressorQuietLevel, LiesBelowTheThreshold)
{
    EXPECT_GT(over_threshold_in_full(0.5012f), 0.0f);  // -6 dB is 0.50119
    EXPECT_LT(stages::quiet_level, 0.5012f);
}

TEST(CompressorQuietLevel, EveryQuieterLevelGivesExactlyPlusZero)
{
    float example = 0.0f;
    EXPECT_EQ(count_not_plus_zero(0u, bits_of(stages::quiet_level), example), 0u) << "e.g. level " << example;
    EXPECT_EQ(bits_of(over_threshold_in_full(-0.0f)), 0u);
    EXPECT_EQ(bits_of(stages::over_threshold_db(-0.0f)), 0u);
}

#if defined(__SSE__)
// Block processing flushes denormals. Then no follower level is subnormal,
// but the library runs in that mode: the subnormals and the binade below the
// bound, where the expression comes closest to 0, once more.
TEST(CompressorQuietLevel, HoldsWithDenormalsFlushed)
{
    const unsigned int saved = _mm_getcsr();
    _mm_setcsr(saved | 0x8040u);
    float example = 0.0f;
    const uint32_t subnormals = count_not_plus_zero(0u, bits_of(1.17549435e-38f), example);
    const uint32_t top_binade = count_not_plus_zero(bits_of(0.25f), bits_of(stages::quiet_level), example);
    _mm_setcsr(saved);
    EXPECT_EQ(subnormals, 0u) << "e.g. level " << example;
    EXPECT_EQ(top_binade, 0u) << "e.g. level " << example;
}
#endif

TEST(CompressorQuietLevel, LouderLevelsKeepTheFullExpression)
{
    for (float level : {0.5f, 0.5012f, 1.0f, 4.0f, 1e30f, INFINITY, NAN, -1.0f}) {
        const float full = over_threshold_in_full(level);
        const float skipped = stages::over_threshold_db(level);
        EXPECT_TRUE(bits_of(full) == bits_of(skipped) || (std::isnan(full) && std::isnan(skipped))) << level;
    }
}

}  // namespace
