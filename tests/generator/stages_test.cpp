/*
 * Runs the compressor, equaliser and resonant filter stages frame by frame and compares them with
 * expected numbers or with their transfer functions. The tests own the filter memory: a step works
 * on history arrays whose index 0 belongs to the current frame, and `advance` must shift them
 * before the next step. Exact comparisons cover cases where the arithmetic has to leave a signal
 * or a coefficient untouched, and tolerances cover the rest. Gains at a frequency come from
 * `sine_gain`, which drives a step with a sine and leaves the shifting to the lambda it is given.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "filters.h"
#include "output_stage.h"

namespace {

constexpr float pi = 3.14159265f;

// Poles and weights of the compressor at 44100 Hz.
constexpr float knee_pole = 0.94488758f;
// Pole and weight add up to 1, so a one-pole smoother built from them settles on its input and not
// on a multiple of it.
constexpr float knee_weight = 1.0f - knee_pole;
constexpr float attack_pole = 0.97205329f;
// A level multiplied by this pole each frame needs about 22000 frames, half a second at 44100 Hz,
// to fall to 1/e. The attack pole needs about 35.
constexpr float release_pole = 0.99995464f;

// Deterministic test signal in [-1, 1).
class Noise {
public:
    float next()
    {
        // Unsigned arithmetic wraps modulo 2^32, which is the modulus of this generator, so the
        // overflow is intended and well defined.
        state_ = state_ * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly. 0 gives -1 and 16777215 gives 1.99999988 - 1 =
        // 0.99999988, so 1 itself is never reached.
        return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
    }

private:
    uint32_t state_ = 12345u;
};

template <size_t N>
void advance(float (&history)[N])
{
    // Copying from the oldest entry down keeps each value until it has moved on: {a, b, c} becomes
    // {a, a, b}. Counting upwards would fill the array with a. Index 0 keeps its old value until
    // the next step.
    for (size_t i = N - 1; i > 0; --i) history[i] = history[i - 1];
}

// Ratio of output to input RMS for a sine, measured after the filter settled.
template <typename Step>
double sine_gain(double frequency_hz, double rate, Step step)
{
    const int frames = static_cast<int>(rate);
    double in_energy = 0.0, out_energy = 0.0;
    for (int n = 0; n < frames; ++n) {
        const float x = static_cast<float>(std::sin(2.0 * M_PI * frequency_hz * n / rate));
        const float y = step(x);
        // The first half second is left out so that the start-up transient doesn't count. At 48000
        // Hz the sums cover 24000 frames, five whole periods of a 10 Hz sine.
        if (n >= frames / 2) {
            in_energy += static_cast<double>(x) * x;
            out_energy += static_cast<double>(y) * y;
        }
    }
    // Both sums run over the same frames, so the frame count cancels and the root of the energy
    // ratio is the RMS ratio.
    return std::sqrt(out_energy / in_energy);
}

// ---------------------------------------------------------------- compressor

TEST(Compressor, SteadyZeroDbLevelSettlesAtTheFourToOneGain)
{
    float gain_db = 0.0f;
    for (int i = 0; i < 10000; ++i) gain_db = stages::gain_change_db(1.0f, gain_db, knee_pole, knee_weight);
    EXPECT_NEAR(gain_db, -4.5f, 1e-5);
    // -4.5 dB is a factor of 10^(-4.5 / 20) = 0.5956621.
    EXPECT_NEAR(stages::gain_from_db(gain_db), 0.5956621f, 1e-6);
}

TEST(Compressor, LevelBelowThresholdBuildsNoGainChange)
{
    float gain_db = 0.0f;
    for (int i = 0; i < 10000; ++i) {
        gain_db = stages::gain_change_db(0.5f, gain_db, knee_pole, knee_weight);
        // Checked on every frame without a tolerance, since even a tiny gain change at 0.5 (-6.02
        // dB) would mean that the threshold leaks.
        ASSERT_EQ(gain_db, 0.0f);
    }
    EXPECT_EQ(stages::gain_from_db(gain_db), 1.0f);
}

TEST(Compressor, SilenceLetsTheGainRecoverTowardUnity)
{
    float gain_db = -4.5f;
    float previous_gain = stages::gain_from_db(gain_db);
    for (int i = 0; i < 2000; ++i) {
        gain_db = stages::gain_change_db(0.0f, gain_db, knee_pole, knee_weight);
        const float gain = stages::gain_from_db(gain_db);
        // Equality is allowed because the gain stands still once it has rounded to 1. A NaN from
        // the zero level would fail this comparison.
        ASSERT_GE(gain, previous_gain);
        ASSERT_LE(gain, 1.0f);
        previous_gain = gain;
    }
    EXPECT_NEAR(previous_gain, 1.0f, 1e-6);
}

struct FollowerCase {
    const char* name;
    float peak_sum;
    float previous;
    float expected;
};

class LevelFollower : public testing::TestWithParam<FollowerCase> {};

TEST_P(LevelFollower, RisesFastFallsSlowly)
{
    const FollowerCase& c = GetParam();
    EXPECT_FLOAT_EQ(stages::follow_level(c.peak_sum, c.previous, attack_pole, release_pole), c.expected);
}

// Rise keeps 1 - 0.97205329 = 0.02794671 of a step from 0 to 1, and Fall keeps 0.99995464 of the
// old level. Equal gives 0.25 whichever pole is chosen.
INSTANTIATE_TEST_SUITE_P(Steps, LevelFollower,
                         testing::Values(FollowerCase{"Rise", 1.0f, 0.0f, 1.0f - 0.97205329f},
                                         FollowerCase{"Fall", 0.0f, 1.0f, 0.99995464f},
                                         FollowerCase{"Equal", 0.25f, 0.25f, 0.25f}),
                         [](const testing::TestParamInfo<FollowerCase>& param) { return param.param.name; });

// ---------------------------------------------------------------- equaliser

constexpr float rate_44k = 44100.0f;
// Turns a frequency in Hz into radians per frame: 1000 Hz becomes about 0.1425.
constexpr float two_pi_over_44k = 6.2831855f / rate_44k;

struct PassCase {
    const char* name;
    float centre_hz;
    float q;
    float gain;
};

class EqualiserPasses : public testing::TestWithParam<PassCase> {};

// The direct form II state runs larger than the signal near a narrow centre;
// the sum that cancels back to the input is exact up to the last bits of the
// state, hence a tolerance relative to it.
TEST_P(EqualiserPasses, ItsInputAtUnityGain)
{
    const PassCase& c = GetParam();
    const auto eq = stages::make_peaking_eq(c.centre_hz, c.q, c.gain, two_pi_over_44k);
    float w[3] = {0.0f, 0.0f, 0.0f};
    Noise noise;
    for (int i = 0; i < 5000; ++i) {
        const float x = noise.next();
        // The step's result is not yet normalised, so the caller multiplies it by `ia0`. Without
        // that factor even a flat setting would change the level.
        const float y = stages::peaking_eq_step(eq, x, w) * eq.ia0;
        const float scale = std::max({1.0f, std::fabs(w[0]), std::fabs(w[1]), std::fabs(w[2])});
        ASSERT_NEAR(y, x, 5e-7f * scale) << "frame " << i;
        advance(w);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, EqualiserPasses,
                         testing::Values(PassCase{"Initial", 1000.0f, 2.0f, 1.0f},
                                         PassCase{"Narrow", 100.0f, 100.0f, 1.0f},
                                         PassCase{"Wide", 5000.0f, 0.1f, 1.0f}),
                         [](const testing::TestParamInfo<PassCase>& param) { return param.param.name; });

class EqualiserAtZeroCentre : public testing::TestWithParam<float> {};

// A bell of zero width: the impulse comes back alone, exactly.
TEST_P(EqualiserAtZeroCentre, IsFlat)
{
    // The gain is 0.17 and not 1, so a flat result can come only from the centre at or below zero.
    const auto eq = stages::make_peaking_eq(GetParam(), 2.0f, 0.17f, two_pi_over_44k);
    float w[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 1000; ++i) {
        const float x = i == 0 ? 1.0f : 0.0f;
        ASSERT_EQ(stages::peaking_eq_step(eq, x, w) * eq.ia0, x) << "frame " << i;
        advance(w);
    }
}

INSTANTIATE_TEST_SUITE_P(Centres, EqualiserAtZeroCentre, testing::Values(0.0f, -50.0f));

// `expected_db` is 20 log10(gain), as in 20 log10(4) = 12.04. A gain of 0 has no logarithm and is
// expected at a floor of -100 dB, a factor of 1e-5.
struct CentreGainCase {
    const char* name;
    float gain;
    double expected_db;
};

class EqualiserCentre : public testing::TestWithParam<CentreGainCase> {};

TEST_P(EqualiserCentre, HasTheLinearGainAtTheCentreFrequency)
{
    const CentreGainCase& c = GetParam();
    const auto eq = stages::make_peaking_eq(1000.0f, 2.0f, c.gain, two_pi_over_44k);
    float w[3] = {0.0f, 0.0f, 0.0f};
    const double gain = sine_gain(1000.0, rate_44k, [&](float x) {
        const float y = stages::peaking_eq_step(eq, x, w) * eq.ia0;
        advance(w);
        return y;
    });
    EXPECT_NEAR(20.0 * std::log10(gain), c.expected_db, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Gains, EqualiserCentre,
                         testing::Values(CentreGainCase{"InitialCut", 0.17f, -15.39},
                                         CentreGainCase{"Boost", 4.0f, 12.04},
                                         CentreGainCase{"ZeroIsMinus100dB", 0.0f, -100.0}),
                         [](const testing::TestParamInfo<CentreGainCase>& param) { return param.param.name; });

TEST(Equaliser, QZeroActsAsTheSmallestQ)
{
    const auto at_zero = stages::make_peaking_eq(700.0f, 0.0f, 0.17f, two_pi_over_44k);
    const auto at_min = stages::make_peaking_eq(700.0f, 0.001f, 0.17f, two_pi_over_44k);
    // Exact equality in each coefficient shows that Q is limited before anything is derived from
    // it. A NaN from a division by zero would fail too, as it equals nothing.
    EXPECT_EQ(at_zero.m, at_min.m);
    EXPECT_EQ(at_zero.na, at_min.na);
    EXPECT_EQ(at_zero.ia0, at_min.ia0);
    EXPECT_EQ(at_zero.nb, at_min.nb);
    EXPECT_EQ(at_zero.pb, at_min.pb);
}

// ---------------------------------------------------------------- filters

constexpr float rate_48k = 48000.0f;
constexpr float two_pi_over_48k = 6.2831855f / rate_48k;

float corner_hz(float g, float rate)
{
    // Inverts the prewarped gain g = tan(pi f / rate). For example, g = 1 is a quarter of the
    // rate, 12000 Hz at 48 kHz.
    return std::atan(g) * rate / pi;
}

TEST(FilterCutoff, InitialControlsAt200HzPutTheCorners)
{
    // Settled initial controls: freq 0.49 / 0.135, tracking 0.09, pitch 200 Hz.
    EXPECT_NEAR(corner_hz(stages::cutoff_gain(0.49f, 0.09f, 200.0f, two_pi_over_48k), rate_48k), 628.1f, 0.5f);
    // Tracking adds 0.09 * 200 / 2000 = 0.009 to the control, and the corner is 2 * 10^(3 * 0.144
    // + 1) = 54.07 Hz. The line above has 0.499 in place of 0.144.
    EXPECT_NEAR(corner_hz(stages::cutoff_gain(0.135f, 0.09f, 200.0f, two_pi_over_48k), rate_48k), 54.07f, 0.05f);
}

struct CutoffCase {
    float freq;
    float tracking;
    float pitch_hz;
    float expected_hz;
};

class FilterCutoffRange : public testing::TestWithParam<CutoffCase> {};

TEST_P(FilterCutoffRange, SpansThreeDecades)
{
    const CutoffCase& c = GetParam();
    const float g = stages::cutoff_gain(c.freq, c.tracking, c.pitch_hz, two_pi_over_48k);
    // The ratio makes the tolerance relative, so 20 Hz and 20000 Hz are held to the same
    // precision.
    EXPECT_NEAR(corner_hz(g, rate_48k) / c.expected_hz, 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Corners, FilterCutoffRange,
                         testing::Values(CutoffCase{0.0f, 0.0f, 200.0f, 20.0f},
                                         CutoffCase{1.0f, 0.0f, 200.0f, 20000.0f},
                                         // Full tracking at 2000 Hz adds a whole unit.
                                         CutoffCase{0.0f, 1.0f, 2000.0f, 20000.0f}));

enum class Kind { highpass, lowpass };

struct ZeroCase {
    Kind kind;
    float q;
};

class FilterAtRest : public testing::TestWithParam<ZeroCase> {};

TEST_P(FilterAtRest, StaysAtZeroOnZeroInput)
{
    float s1[2] = {0.0f, 0.0f}, s2[2] = {0.0f, 0.0f}, s3[2] = {0.0f, 0.0f};
    for (int i = 0; i < 100; ++i) {
        const float y = GetParam().kind == Kind::highpass
                            ? stages::highpass_step(stages::make_highpass(0.3f, 0.1f, GetParam().q, 200.0f,
                                                                          two_pi_over_48k),
                                                    0.0f, s1, s2, s3)
                            : stages::lowpass_step(stages::make_lowpass(0.3f, 0.1f, GetParam().q, 200.0f,
                                                                        two_pi_over_48k),
                                                   0.0f, s1, s2, s3);
        ASSERT_EQ(y, 0.0f);
        // The states are checked as well as the output, since a small offset could build up in the
        // loop before it is heard.
        for (const float* s : {s1, s2, s3}) ASSERT_EQ(s[0], 0.0f);
        advance(s1);
        advance(s2);
        advance(s3);
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, FilterAtRest,
                         testing::Values(ZeroCase{Kind::highpass, 4.88f}, ZeroCase{Kind::lowpass, 5.61f},
                                         ZeroCase{Kind::highpass, 10.0f}, ZeroCase{Kind::lowpass, 0.5f}));

TEST(FilterResonance, QOf0707ClosesNoLoop)
{
    const auto hp = stages::make_highpass(0.3f, 0.0f, 0.707f, 0.0f, two_pi_over_48k);
    const auto lp = stages::make_lowpass(0.3f, 0.0f, 0.707f, 0.0f, two_pi_over_48k);
    // The loop gain grows with Q - 0.707, so it vanishes here exactly, and the factor that solves
    // the loop must be 1 with no rounding left over.
    EXPECT_EQ(hp.q_excess, 0.0f);
    EXPECT_EQ(hp.loop_solve, 1.0f);
    EXPECT_EQ(lp.feedback, 0.0f);
    EXPECT_EQ(lp.feedback_through_loop, 0.0f);
    EXPECT_EQ(lp.loop_solve, 1.0f);
}

// Korg 35 responses with loop feedback K = 0.21521576 (Q - 0.707), s normalised
// to the corner: low-pass 1 / (s^2 + (2 - K) s + 1), high-pass
// s (s + 1) / (s^2 + (2 - K) s + 1). At the corner: 1 / (2 - K) and
// sqrt(2) / (2 - K); far from it the low-pass passes DC and the high-pass
// passes the top.
struct ResponseCase {
    const char* name;
    Kind kind;
    float q;
    double frequency_hz;
    double expected_gain;
};

class FilterResponse : public testing::TestWithParam<ResponseCase> {};

TEST_P(FilterResponse, FollowsTheKorg35Shape)
{
    const ResponseCase& c = GetParam();
    constexpr float freq = 0.3f;  // corner 2 * 10^1.9 = 158.87 Hz
    // Both coefficient sets are built, but only the filter chosen by `kind` is stepped, so one set
    // of states is enough.
    float s1[2] = {0.0f, 0.0f}, s2[2] = {0.0f, 0.0f}, s3[2] = {0.0f, 0.0f};
    const auto hp = stages::make_highpass(freq, 0.0f, c.q, 0.0f, two_pi_over_48k);
    const auto lp = stages::make_lowpass(freq, 0.0f, c.q, 0.0f, two_pi_over_48k);
    const double gain = sine_gain(c.frequency_hz, rate_48k, [&](float x) {
        const float y =
            c.kind == Kind::highpass ? stages::highpass_step(hp, x, s1, s2, s3) : stages::lowpass_step(lp, x, s1, s2, s3);
        advance(s1);
        advance(s2);
        advance(s3);
        return y;
    });
    EXPECT_NEAR(gain / c.expected_gain, 1.0, 0.005);
}

constexpr double corner = 158.87;
constexpr double k_at(double q)
{
    // Q = 5.61 gives K = 1.0552 and a low-pass corner gain of 1.058, and Q = 9 gives K = 1.7848
    // and 4.65. At Q = 10 K reaches 2, where the damping is gone and the formula divides by zero.
    return 0.21521576 * (q - 0.707);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FilterResponse,
    testing::Values(ResponseCase{"LowPassCornerFlat", Kind::lowpass, 0.707f, corner, 0.5},
                    ResponseCase{"LowPassCornerResonant", Kind::lowpass, 5.61f, corner, 1.0 / (2.0 - k_at(5.61))},
                    ResponseCase{"LowPassCornerNearOscillation", Kind::lowpass, 9.0f, corner, 1.0 / (2.0 - k_at(9.0))},
                    ResponseCase{"LowPassBass", Kind::lowpass, 5.61f, 10.0, 1.0},
                    ResponseCase{"HighPassCornerFlat", Kind::highpass, 0.707f, corner, std::sqrt(0.5)},
                    ResponseCase{"HighPassCornerResonant", Kind::highpass, 4.88f, corner,
                                 std::sqrt(2.0) / (2.0 - k_at(4.88))},
                    ResponseCase{"HighPassTop", Kind::highpass, 4.88f, 15000.0, 1.0}),
    [](const testing::TestParamInfo<ResponseCase>& param) { return param.param.name; });

}  // namespace
