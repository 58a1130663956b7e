// The oscillator rotation, the control smoothers, the pitch glide and the
// envelope, each as a stage on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "controls.h"
#include "lane_math.h"
#include "oscillator.h"

namespace {

struct Tone {
    double hz;
    double rate;
};

class OscillatorRotation : public testing::TestWithParam<Tone> {};

// Started by the first frame's impulse and turned by tan(pi f / rate) a
// frame, the pair is the unit phasor at f Hz: cos and sin of 2 pi f n / rate.
TEST_P(OscillatorRotation, TurnsAtItsFrequencyWithUnitMagnitude)
{
    const Tone tone = GetParam();
    const float step = static_cast<float>(std::tan(M_PI * tone.hz / tone.rate));
    stages::quadrature q{0.0f, 0.0f};
    stages::rotate(q, step, 1.0f);
    const int frames = static_cast<int>(tone.rate);
    for (int n = 1; n <= frames; ++n) {
        const double phase = 2.0 * M_PI * tone.hz * n / tone.rate;
        ASSERT_NEAR(q.c, std::cos(phase), 1e-3) << "frame " << n;
        ASSERT_NEAR(q.s, std::sin(phase), 1e-3) << "frame " << n;
        stages::rotate(q, step, 0.0f);
    }
    EXPECT_NEAR(std::hypot(q.c, q.s), 1.0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Tones, OscillatorRotation,
                         testing::Values(Tone{1.0, 48000.0}, Tone{440.0, 48000.0}, Tone{5000.0, 44100.0},
                                         Tone{20000.0, 48000.0}));

TEST(OscillatorRotation, StandsStillWithoutAStepAndTurnsMinusZeroIntoZero)
{
    stages::quadrature q{-0.0f, 0.5f};
    stages::rotate(q, 0.0f, 0.0f);
    EXPECT_FALSE(std::signbit(q.c));
    EXPECT_EQ(q.c, 0.0f);
    EXPECT_EQ(q.s, 0.5f);
}

TEST(ControlSmoother, SettlesOnItsControlAndActsLaneByLaneOnAVector)
{
    float value = 0.0f;
    const float control = 4.88f;
    for (int n = 0; n < 20000; ++n) value = stages::smooth(value, stages::smoothing_gain * control);
    EXPECT_NEAR(value, control, 1e-3f);
    // After about 1000 frames, 1 - 1/e of the way.
    float early = 0.0f;
    for (int n = 0; n < 1000; ++n) early = stages::smooth(early, stages::smoothing_gain * control);
    EXPECT_NEAR(early / control, 1.0 - std::exp(-1.0), 0.01);

    lanes::float4 lanes_value{0.0f, 1.0f, -3.0f, 1e-30f};
    const lanes::float4 targets{0.1f, 0.0f, 0.5f, 7.0f};
    float scalar[4] = {0.0f, 1.0f, -3.0f, 1e-30f};
    for (int n = 0; n < 100; ++n) {
        lanes_value = stages::smooth(lanes_value, targets);
        for (int k = 0; k < 4; ++k) scalar[k] = stages::smooth(scalar[k], targets[k]);
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(std::memcmp(&scalar[k], &lanes_value[k], sizeof(float)), 0) << k;
}

TEST(PitchGlide, JumpsOnANewGateValueAndGlidesOtherwise)
{
    // A gate that changes to anything but 0 starts the note at its pitch.
    EXPECT_EQ(stages::glide_pitch(100.0f, 440.0f, 1.0f, 0.0f), 440.0f);
    EXPECT_EQ(stages::glide_pitch(100.0f, 440.0f, 0.5f, 1.0f), 440.0f);
    // The same gate, or a gate of 0 (a release), glides.
    for (const float gate : {1.0f, 0.0f}) {
        const float previous = gate;
        float pitch = 100.0f;
        pitch = stages::glide_pitch(pitch, 440.0f, gate, previous);
        EXPECT_GT(pitch, 100.0f);
        EXPECT_LT(pitch, 101.0f);
        for (int n = 0; n < 20000; ++n) pitch = stages::glide_pitch(pitch, 440.0f, gate, previous);
        EXPECT_NEAR(pitch, 440.0f, 0.05f);
    }
}

TEST(Envelope, AttacksInTorqueSecondsAndReleasesInHalfASecond)
{
    const float rate = 48000.0f, inv_rate = 1.0f / rate;
    // 60 dB of the way in the attack time "Torque", and in 0.5 s of release.
    struct Phase {
        float gate, torque, seconds, from, remaining;
    };
    for (const Phase& p : {Phase{1.0f, 0.333f, 0.333f, 0.0f, 1e-3f}, Phase{1.0f, 1.0f, 1.0f, 0.0f, 1e-3f},
                           Phase{0.0f, 0.333f, 0.5f, 1.0f, 1e-3f}}) {
        const float pole = stages::envelope_pole(stages::envelope_tau(p.gate, p.torque), inv_rate);
        float env = p.from;
        const int frames = static_cast<int>(p.seconds * rate);
        for (int n = 0; n < frames; ++n) env = stages::envelope_step(env, pole, p.gate);
        const float target = p.gate > 0.0f ? 1.0f : 0.0f;
        EXPECT_NEAR(std::fabs(env - target), p.remaining, p.remaining * 0.05f) << p.gate << " " << p.torque;
    }
}

TEST(Envelope, ATimeTooShortToDivideByStepsAtOnce)
{
    EXPECT_EQ(stages::envelope_pole(0.0f, 1.0f / 48000.0f), 0.0f);
    EXPECT_EQ(stages::envelope_pole(-1e-9f, 1.0f / 48000.0f), 0.0f);
    EXPECT_EQ(stages::envelope_step(0.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(stages::envelope_step(0.7f, 0.0f, 0.0f), 0.0f);
}

}  // namespace
