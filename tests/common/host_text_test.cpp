/*
 * Pins down how text and floating-point values become ints when they do not fit, ending at INT_MIN
 * or INT_MAX or, without a number, at 0, and how copied text is cut to a limit.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "host_text.h"

namespace {

TEST(HostText, ConversionsAreLimitedNeverUndefined)
{
    EXPECT_EQ(text_to_int("12 voices"), 12);
    EXPECT_EQ(text_to_int("voices"), 0);
    EXPECT_EQ(text_to_int(nullptr), 0);
    EXPECT_EQ(text_to_int("99999999999999999999"), INT_MAX);
    EXPECT_EQ(text_to_int("-99999999999999999999"), INT_MIN);
    EXPECT_EQ(truncate_to_int(-2.9), -2);
    EXPECT_EQ(truncate_to_int(1e300), INT_MAX);
    EXPECT_EQ(truncate_to_int(-std::numeric_limits<double>::infinity()), INT_MIN);
    EXPECT_EQ(truncate_to_int(std::nan("")), 0);
    // Rounding halves to even would give 2 here.
    EXPECT_EQ(round_half_away(2.5f), 3);
    EXPECT_EQ(round_half_away(-2.5f), -3);
    EXPECT_EQ(round_half_away(1e20f), INT_MAX);

    // Room for seven characters and the terminating null.
    char text[8];
    copy_text(text, "longer than seven", 7);
    EXPECT_STREQ(text, "longer ");
    copy_text(text, nullptr, 7);
    EXPECT_STREQ(text, "");
}

}  // namespace
