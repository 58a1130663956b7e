/*
 * Renders sound and checks its properties: the first frames, empty and split blocks, the pitch at
 * gate changes, the envelope, and the course of one whole note. A small wrapper owns the generator
 * and its buffers; tests set controls through it, render, then read samples or the generator's own
 * histories. State carries over from one render to the next, so a control set between two renders
 * acts from the first frame of the second. The note tests use a fixture that renders two seconds
 * before each of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "mydsp.h"

namespace {

// A generator and output buffers large enough for the longest render.
class Generator {
public:
    // The capacity is counted in frames and is not checked later: a render longer than this would
    // write past the buffers. init runs here, so controls must be set after construction.
    explicit Generator(int rate, size_t capacity = 4096)
        : dsp_(new mydsp()), left_(capacity), right_(capacity)
    {
        dsp_->init(rate);
    }

    mydsp& operator*() { return *dsp_; }
    mydsp* operator->() { return dsp_.get(); }

    // Each call writes from index 0 again, so left(i) and right(i) refer to the latest block only.
    // After render(1) the new frame is at index 0.
    void render(int frames)
    {
        float* outputs[2] = {left_.data(), right_.data()};
        dsp_->compute(frames, nullptr, outputs);
    }

    float left(size_t i) const { return left_[i]; }
    float right(size_t i) const { return right_[i]; }

private:
    std::unique_ptr<mydsp> dsp_;
    std::vector<float> left_, right_;
};

// ---------------------------------------------------------------- first frames

TEST(GeneratorFirstFrame, IsSilentWhileThePitchStartsItsGlide)
{
    Generator g(44100);
    g.render(1);
    // One smoothing step from 0 towards the initial 200 Hz with a pole of 0.999f: 200 * (1 -
    // 0.999f) = 0.19999743.
    EXPECT_EQ(g->pitch_s[0], 0.19999743f);
    EXPECT_EQ(g->env[0], 0.0f);
    EXPECT_EQ(g.left(0), 0.0f);
    EXPECT_EQ(g.right(0), 0.0f);
}

// The gate is set before the first block, so the very first frame sees it change from 0 to 1. The
// pitch then takes 200 at once instead of the 0.2 of a glide.
TEST(GeneratorFirstFrame, GateOnFromTheStartAttacksWithTheUnsmoothedTorque)
{
    Generator g(44100);
    g->gate = 1.0f;
    g.render(1);
    // env[0] = 1 - pole from rest; both subtractions are exact here.
    EXPECT_EQ(1.0f - g->env[0], 0.6246658f);
    EXPECT_EQ(g->pitch_s[0], 200.0f);
}

TEST(GeneratorFirstFrame, ImpulseStartsBothOscillatorsAsUnitCosines)
{
    Generator g(44100);
    g->gate = 1.0f;
    g.render(1);
    EXPECT_NE(g->car_cos[0], 0.0f);
    EXPECT_NE(g->car_sin[0], 0.0f);
    // Only the length of the pair is fixed, not its angle. Rounding in the sine and cosine calls
    // for the tolerance, unlike the exact comparisons elsewhere.
    EXPECT_NEAR(std::hypot(g->car_cos[0], g->car_sin[0]), 1.0f, 1e-6);
    EXPECT_NEAR(std::hypot(g->mod_cos[0], g->mod_sin[0]), 1.0f, 1e-6);
    EXPECT_EQ(g->started[0], 1);
    EXPECT_EQ(g->started[1], 1);
}

// ---------------------------------------------------------------- empty blocks

TEST(GeneratorEmptyBlock, ChangesNothingAndWritesNothing)
{
    Generator g(48000);
    g->gate = 1.0f;
    g.render(300);  // mid-note: every history is in motion

    // Raw storage for a byte copy of the object, used for comparison only and not as a mydsp.
    alignas(mydsp) unsigned char before[sizeof(mydsp)];
    std::memcpy(before, static_cast<const void*>(&*g), sizeof(mydsp));
    float left[4] = {7.0f, 7.0f, 7.0f, 7.0f}, right[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    float* outputs[2] = {left, right};
    // Negative counts must act like 0. compute is called directly because render would pass the
    // wrapper's buffers instead of the ones filled with 7.
    for (int count : {0, -1, -1000}) g->compute(count, nullptr, outputs);

    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(&*g), sizeof(mydsp)), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(left[i], 7.0f);
        EXPECT_EQ(right[i], 7.0f);
    }
}

// Both instances get the same controls, so the only difference is where the blocks end. State that
// is lost, or updated once too often, at a block border shows as a differing sample.
TEST(GeneratorBlocks, BlockSplitDoesNotChangeTheOutput)
{
    constexpr int frames = 2000;
    Generator whole(48000, frames), split(48000, frames);
    whole->gate = 1.0f;
    split->gate = 1.0f;
    whole.render(frames);

    std::vector<float> left(frames), right(frames);
    int done = 0;
    // The sizes add up to 2000 frames and include blocks of one frame. Each block is written
    // straight behind the previous one.
    for (int block : {1, 7, 64, 500, 1, 1228, 199}) {
        float* outputs[2] = {left.data() + done, right.data() + done};
        split->compute(block, nullptr, outputs);
        done += block;
    }
    ASSERT_EQ(done, frames);
    for (size_t i = 0; i < frames; ++i) {
        ASSERT_EQ(left[i], whole.left(i)) << "frame " << i;
        ASSERT_EQ(right[i], whole.right(i)) << "frame " << i;
    }
}

// ---------------------------------------------------------------- gate and pitch

struct GateChange {
    const char* name;
    float from;
    float to;
    // True when the new gate value is neither 0 nor equal to the old one. The sign does not
    // matter.
    bool jumps;  // the pitch takes "freq" at once
};

class GeneratorGateChange : public testing::TestWithParam<GateChange> {};

TEST_P(GeneratorGateChange, JumpsThePitchOnlyToANonZeroNewValue)
{
    const GateChange& c = GetParam();
    Generator g(44100);
    g->gate = c.from;
    // Starting from gate 0 the pitch is still gliding after 500 frames, at about 79 Hz; starting
    // from gate 1 it has jumped to 200. Either way it is well below 440, which the checks for a
    // glide need.
    g.render(500);
    const float before = g->pitch_s[0];
    g->gate = c.to;
    g->freq = 440.0f;
    g.render(1);
    if (c.jumps) {
        EXPECT_EQ(g->pitch_s[0], 440.0f);
    } else {
        // A glide moves by about a thousandth of the distance per frame: from 200 towards 440 the
        // next value is about 200.24, strictly between the two.
        EXPECT_GT(g->pitch_s[0], before);
        EXPECT_LT(g->pitch_s[0], 440.0f);
    }
}

// The negative gate jumps the pitch although it releases the envelope, as the envelope test below
// shows: the two react to different conditions.
INSTANTIATE_TEST_SUITE_P(Gates, GeneratorGateChange,
                         testing::Values(GateChange{"NoteStart", 0.0f, 1.0f, true},
                                         GateChange{"NewNonZeroValue", 1.0f, 0.5f, true},
                                         GateChange{"Negative", 1.0f, -1.0f, true},
                                         GateChange{"Unchanged", 1.0f, 1.0f, false},
                                         GateChange{"NoteEnd", 1.0f, 0.0f, false},
                                         GateChange{"StaysOff", 0.0f, 0.0f, false}),
                         [](const testing::TestParamInfo<GateChange>& param) { return param.param.name; });

TEST(GeneratorEnvelope, NegativeGateReleases)
{
    Generator g(44100);
    g->gate = 1.0f;
    g.render(2000);
    const float held = g->env[0];
    g->gate = -1.0f;
    g.render(1);
    EXPECT_LT(g->env[0], held);
    // 0.5 s are 22050 frames at this rate, so a single frame takes off far less than one percent.
    EXPECT_GT(g->env[0], 0.99f * held);  // the 0.5 s release, not a cut
}

// With no torque the attack has no duration: the envelope is exactly 1 from the first frame and
// must stay there. Rendering frame by frame makes each value visible.
TEST(GeneratorEnvelope, TorqueZeroOpensAtOnce)
{
    Generator g(44100);
    g->torque = 0.0f;
    g->gate = 1.0f;
    for (int i = 0; i < 5; ++i) {
        g.render(1);
        EXPECT_EQ(g->env[0], 1.0f) << "frame " << i;
    }
}

TEST(GeneratorInputLevel, ZeroControlLevelIsExactSilence)
{
    Generator g(44100);
    g->ctrl_value_in = 0.0f;
    g->gate = 1.0f;
    // Fills the default capacity exactly. The comparison below accepts -0 as well as +0.
    g.render(4096);
    for (size_t i = 0; i < 4096; ++i) {
        ASSERT_EQ(g.left(i), 0.0f) << "frame " << i;
        ASSERT_EQ(g.right(i), 0.0f) << "frame " << i;
    }
}

// ---------------------------------------------------------------- one note

// Gate on for 0.5 s, then off for 1.5 s, at 48 kHz, in blocks of 256.
class GeneratorNote : public testing::Test {
protected:
    static constexpr int rate = 48000;
    static constexpr int gate_frames = rate / 2;
    static constexpr int total_frames = 2 * rate;

    // Runs anew for each test of the fixture, so no test sees samples changed by another.
    void SetUp() override
    {
        left.resize(total_frames);
        right.resize(total_frames);
        std::unique_ptr<mydsp> g(new mydsp());
        g->init(rate);
        for (int done = 0; done < total_frames;) {
            // Cuts the block at the gate change, as the gate is set once per block. 24000 is not a
            // multiple of 256, so the last block with the gate on has 192 frames; a full one would
            // hold the note 64 frames too long.
            const int end = std::min(done + 256, done < gate_frames ? gate_frames : total_frames);
            g->gate = done < gate_frames ? 1.0f : 0.0f;
            float* outputs[2] = {left.data() + done, right.data() + done};
            g->compute(end - done, nullptr, outputs);
            done = end;
        }
    }

    // Largest magnitude from from_s up to but not including to_s, in seconds. to_s may be at most
    // 2.0, which is index 96000, the end of the buffer. An empty range gives 0, and a NaN is
    // passed over by std::max, so IsFinite has to check for those separately.
    static float peak(const std::vector<float>& v, double from_s, double to_s)
    {
        float p = 0.0f;
        for (size_t i = static_cast<size_t>(from_s * rate); i < static_cast<size_t>(to_s * rate); ++i)
            p = std::max(p, std::fabs(v[i]));
        return p;
    }

    std::vector<float> left, right;
};

TEST_F(GeneratorNote, IsFinite)
{
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_TRUE(std::isfinite(left[i])) << "frame " << i;
        ASSERT_TRUE(std::isfinite(right[i])) << "frame " << i;
    }
}

TEST_F(GeneratorNote, ChannelsCarryDifferentSignals)
{
    float largest_difference = 0.0f;
    for (size_t i = 0; i < left.size(); ++i) largest_difference = std::max(largest_difference, std::fabs(left[i] - right[i]));
    EXPECT_GT(largest_difference, 0.1f);
}

// The windows follow the gate: three lie before its end at 0.5 s, two after it. Limits are
// relative to the held level, so a change in overall loudness passes as long as the held peak
// stays above 0.1.
TEST_F(GeneratorNote, RisesWithTheAttackAndFallsSilentAfterTheRelease)
{
    for (const auto* channel : {&left, &right}) {
        const float onset = peak(*channel, 0.0, 0.005);
        const float early = peak(*channel, 0.01, 0.02);
        const float held = peak(*channel, 0.2, 0.5);
        const float releasing = peak(*channel, 0.6, 0.8);
        const float tail = peak(*channel, 1.9, 2.0);
        EXPECT_GT(held, 0.1f);
        EXPECT_LT(onset, 0.01f * held);
        EXPECT_LT(onset, early);
        EXPECT_LT(early, held);
        EXPECT_LT(releasing, 0.5f * held);
        EXPECT_LT(tail, 1e-5f * held);  // below -100 dB of the held tone
    }
}

}  // namespace
