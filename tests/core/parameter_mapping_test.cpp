/*
 * Checks three conversions for a control: normalised position to value, value to position, and
 * typed text to value. The first snaps to the step grid and to zero but does not clamp. The second
 * clamps to 0..1 and the third to the control's range, and the third reports refused text by
 * returning false.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "parameter_mapping.h"

namespace {

ControlRange slider(float min, float max, float step)
{
    return ControlRange{min, max, step};
}

TEST(ParameterMapping, NormalisedValuesLandOnTheGridAndSnapToZero)
{
    // The grid counts from min, not from zero. At 0.9 on -1..1 the raw value 0.8 lies six steps of
    // 0.3 above -1 and stays 0.8, where multiples of 0.3 would give 0.9.
    const struct {
        ControlRange e;
        float x;
        float expected;
    } cases[] = {
        {slider(0, 8, 0.01f), 0.5f, 4.0f},
        {slider(0, 127, 1), 0.5f, 64.0f},  // 63.5 rounds away from zero
        {slider(0, 127, 1), 1.0f, 127.0f},
        {slider(0, 1, 1), 0.49f, 0.0f},    // a button
        {slider(0, 1, 1), 0.5f, 1.0f},
        {slider(-1, 1, 0.3f), 0.45f, 0.0f},  // -0.1 on the grid is within a step of 0
        {slider(-1, 1, 0.3f), 0.9f, 0.8f},
        {slider(-1, 1, 0.3f), 0.0f, -1.0f},
        {slider(100, 1000, 1), 2.0f, 1900.0f},  // not clamped
        {slider(-1000, 1000, 0), 0.5000001f, 0.0f},  // tiny against the range
        {slider(5, 5, 1), 0.7f, 5.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(control_value_from_normalised(c.e, c.x), c.expected)
            << c.e.min << ".." << c.e.max << " step " << c.e.step << " at " << c.x;
}

TEST(ParameterMapping, NormalisedViewOfAValueIsClamped)
{
    EXPECT_EQ(normalised_from_control_value(slider(0, 8, 0.01f), 4.0f), 0.5f);
    EXPECT_EQ(normalised_from_control_value(slider(0, 8, 0.01f), 12.0f), 1.0f);
    EXPECT_EQ(normalised_from_control_value(slider(0, 8, 0.01f), -3.0f), 0.0f);
    EXPECT_EQ(normalised_from_control_value(slider(5, 5, 1), 5.0f), 0.0f);
    EXPECT_EQ(normalised_from_control_value(slider(0, std::nanf(""), 1), 5.0f), 0.0f);
}

TEST(ParameterMapping, TypedValuesAreQuantisedAndClamped)
{
    const struct {
        ControlRange e;
        const char* text;
        float expected;
    } cases[] = {
        {slider(100, 1000, 1), "2000", 1000.0f},
        {slider(100, 1000, 1), "-5", 100.0f},
        {slider(40, 2000, 0.01f), "440.004", 440.0f},
        {slider(-1, 1, 0.3f), "-0.1", -0.1f},  // no snap to zero for typed values
        {slider(0, 1, 0), "0.123456", 0.123456f},
        {slider(0, 8, 0.01f), "not a number", 0.0f},
    };
    for (const auto& c : cases) {
        // -99 lies outside each range in the table, so a call that returns true without writing v
        // fails the comparison.
        float v = -99.0f;
        EXPECT_TRUE(control_value_from_text(c.e, c.text, &v)) << c.text;
        EXPECT_NEAR(v, c.expected, 1e-6) << c.text;
    }
    float v = 0.0f;
    // Infinities are refused, not clamped to 8, and 1e400 goes with them because it is too large
    // for a double.
    for (const char* bad : {"nan", "inf", "-inf", "1e400"}) EXPECT_FALSE(control_value_from_text(slider(0, 8, 0), bad, &v)) << bad;
}

}  // namespace
