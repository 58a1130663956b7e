// With voices, a voice whose block is not finite is cleared and left out of
// the mix while the others play on; a mix that overflows although every voice
// is finite is silent for that block.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "atomic_cell.h"
#include "engine.h"
#include "poly_generator.h"

namespace {

constexpr int block = 64;

using Block = std::vector<float>;

class VoiceMix : public ::testing::Test {
protected:
    VSTPlugin engine{8, 44100};
    Block left = Block(block), right = Block(block);

    void SetUp() override
    {
        engine.running = true;
        store_cell(engine.polyphony, 2);
        process();
        ASSERT_EQ(engine.nvoices, 2);
    }
    void process()
    {
        float* outputs[2] = {left.data(), right.data()};
        engine.process_audio(block, nullptr, outputs);
    }
    mydsp& voice(int v) const { return *static_cast<mydsp*>(engine.dsp[v]); }
    // What a copy of the voice, as it stands, renders for the next block.
    static Block next_block_of(const mydsp& generator)
    {
        mydsp twin = generator;
        Block out(block), unused(block);
        float* outputs[2] = {out.data(), unused.data()};
        twin.compute(block, nullptr, outputs);
        return out;
    }
};

bool silent(const Block& samples)
{
    for (float x : samples)
        if (x != 0.0f) return false;
    return true;
}

TEST_F(VoiceMix, VoiceGoneNonFiniteIsClearedAndTheOthersPlayOn)
{
    engine.alloc_voice(0, 60, 100);
    engine.alloc_voice(0, 67, 100);
    process();
    // Arithmetic gone wrong in voice 0: an infinite pitch makes its phase NaN.
    voice(0).freq = std::numeric_limits<float>::infinity();
    const Block voice_1 = next_block_of(voice(1));

    process();
    EXPECT_EQ(std::memcmp(left.data(), voice_1.data(), sizeof(float) * block), 0);
    EXPECT_EQ(voice(0).phase, 0.0f);  // cleared, ready for its next note

    voice(0).freq = 440.0f;  // sane again: it sounds from rest, the note still held
    const Block voice_0 = next_block_of(voice(0)), voice_1_again = next_block_of(voice(1));
    process();
    for (size_t s = 0; s < block; ++s) ASSERT_EQ(left[s], voice_0[s] + voice_1_again[s]) << s;
    EXPECT_FALSE(silent(voice_0));
}

TEST_F(VoiceMix, OverflowingSumOfFiniteVoicesIsSilentForItsBlock)
{
    // Two voices in phase whose gain (set in the generators themselves: the
    // engine hands them no value beyond a control's range) sums past the
    // largest float.
    engine.alloc_voice(0, 69, 127);
    engine.alloc_voice(1, 69, 127);
    voice(0).volume = voice(1).volume = 3.0e38f;
    process();
    EXPECT_TRUE(silent(left) && silent(right));
    EXPECT_NE(voice(0).phase, 0.0f);  // no voice was at fault: none is cleared

    voice(0).volume = voice(1).volume = 1.0f;
    process();
    for (float x : left) ASSERT_TRUE(std::isfinite(x));
    EXPECT_FALSE(silent(left));
}

}  // namespace
