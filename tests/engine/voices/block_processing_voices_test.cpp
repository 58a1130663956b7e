/*
 * Tests what rendering a block does on an engine with eight voices: silence when stopped, mixing,
 * output controls, polyphony switches and parameter changes. The fixture owns the engine and two
 * output buffers filled with a marker value. A test typically starts the engine with a chosen
 * polyphony, plays notes straight through alloc_voice and dealloc_voice, renders a block and then
 * reads the engine's fields. A new polyphony or port value reaches the voices in the next block,
 * so process() has to come between setting one and checking its effect.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <thread>
#include <tuple>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine.h"
#include "poly_generator.h"

namespace {

// The longest block rendered here. process() does not check its count against this, so a longer
// block would have the engine write past the vectors.
constexpr size_t capacity = 1024;
// Marks samples the engine has not written. It differs from silence and is exact in float, so it
// can be compared for equality.
constexpr float garbage = -123.0f;

// Keeps the queue's order, so a comparison also catches voices that changed places.
std::vector<int> entries(const boost::circular_buffer<int>& queue) { return {queue.begin(), queue.end()}; }

class VoiceBlocks : public ::testing::Test {
protected:
    VSTPlugin engine{8, 44100};
    std::vector<float> left = std::vector<float>(capacity, garbage);
    std::vector<float> right = std::vector<float>(capacity, garbage);
    // The pointers are taken once: left and right must be declared before this and may be
    // refilled, but not resized.
    float* outputs[2] = {left.data(), right.data()};

    void process(int count = 64) { engine.process_audio(count, nullptr, outputs); }
    // polyphony is only a request until a block runs, hence the block before nvoices is checked.
    void start(int voices)
    {
        engine.running = true;
        engine.polyphony = voices;
        process();
        ASSERT_EQ(engine.nvoices, voices);
    }
    mydsp& generator(int voice) const { return *static_cast<mydsp*>(engine.dsp[voice]); }
    float& cell(int voice, int32_t elem) const { return *engine.ui[voice]->elems[elem].value_ptr; }
    float& level(int voice) const { return cell(voice, engine.outctrls[0]); }
    int32_t level_port() const { return engine.ui[0]->elems[engine.outctrls[0]].port; }
    // Copies the voice bookkeeping by value, so a snapshot stays as it was while the engine goes
    // on. The voices' control cells are not part of it.
    auto record() const
    {
        const VoiceData& vd = *engine.vd;
        return std::make_tuple(entries(vd.free_queue), entries(vd.used_queue), vd.pending_off, vd.n_free, vd.n_used,
                               std::vector<int8_t>(&vd.note_voice[0][0], &vd.note_voice[0][0] + 16 * 128));
    }
};

TEST(VoiceBlockModes, FlushToZeroAndDenormalsAreZeroStaySetOnTheThread)
{
#if defined(__SSE__)
    unsigned int before = 0, after = 0;
    // The control register belongs to the thread, so a thread of its own keeps the change away
    // from other tests. Both mode bits, 0x8000 and 0x0040, are cleared first; finding them set
    // after the block shows that the engine set them and left them set.
    std::thread([&] {
        _mm_setcsr(_mm_getcsr() & ~0x8040u);
        before = _mm_getcsr() & 0x8040u;
        VSTPlugin engine(8, 44100);
        float left[16], right[16];
        float* outputs[2] = {left, right};
        engine.process_audio(16, nullptr, outputs);
        after = _mm_getcsr();
    }).join();
    EXPECT_EQ(before, 0u);
    EXPECT_EQ(after & 0x8040u, 0x8040u);
#else
    GTEST_SKIP() << "no SSE control register";
#endif
}

// The test generator has no inputs, so only the silent branch of a stopped
// engine can be observed here (no pass-through).
TEST_F(VoiceBlocks, StoppedEngineIsSilentAndStillReleasesDeferredNotes)
{
    start(4);
    engine.alloc_voice(0, 60, 100);
    // This block renders voice 0 with its gate open. The next note gets no such block before its
    // release.
    process();
    engine.alloc_voice(0, 62, 100);
    engine.dealloc_voice(0, 62, 0);  // deferred: voice 1 never saw its gate open
    ASSERT_EQ(engine.vd->pending_off.size(), 1u);
    engine.running = false;
    std::fill(left.begin(), left.end(), garbage);
    std::fill(right.begin(), right.end(), garbage);
    // An unchanged phase after the stopped block shows that this voice's generator did not
    // advance.
    const float phase = generator(0).phase;

    process(100);
    for (size_t s = 0; s < 100; ++s) ASSERT_EQ(left[s], 0.0f) << s;
    for (size_t s = 0; s < 100; ++s) ASSERT_EQ(right[s], 0.0f) << s;
    // The first sample past the 100 requested must keep its marker.
    EXPECT_EQ(left[100], garbage);
    EXPECT_EQ(generator(0).phase, phase);
    EXPECT_FALSE(engine.display_changed);
    EXPECT_TRUE(engine.vd->pending_off.empty());
    EXPECT_EQ(entries(engine.vd->used_queue), (std::vector<int>{0}));
}

TEST_F(VoiceBlocks, LongerBlockGrowsTheScratchBuffersOnce)
{
    start(4);
    engine.alloc_voice(0, 60, 100);
    engine.alloc_voice(3, 67, 50);
    // Copies made before the block start from the same state as the engine's voices, so they can
    // replay it independently.
    std::vector<mydsp> voices;
    for (int v = 0; v < 4; ++v) voices.push_back(generator(v));

    process(1024);
    EXPECT_EQ(engine.outbuf_len, 1024u);
    // The host's buffers hold the sum of every voice, in voice order.
    std::vector<float> expected(capacity, 0.0f), voice_left(capacity), voice_right(capacity);
    float* voice_out[2] = {voice_left.data(), voice_right.data()};
    for (mydsp& voice : voices) {
        voice.compute(1024, nullptr, voice_out);
        for (size_t s = 0; s < capacity; ++s) expected[s] += voice_left[s];
    }
    // The comparison is exact, and float addition depends on its order, so the reference has to
    // add the voices in the engine's order. One sum serves both sides because the test generator
    // gives the same signal on left and right.
    EXPECT_EQ(left, expected);
    EXPECT_EQ(right, expected);
    // Rules out that silence was merely compared with silence at the end of the block.
    EXPECT_NE(expected[1023], 0.0f);

    process(256);
    EXPECT_EQ(engine.outbuf_len, 1024u);
}

struct LevelCase {
    float first, second;
};

class LoudestVoice : public VoiceBlocks, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LoudestVoice, OutputControlShowsTheLargestValueOverTheVoicesInEffect)
{
    start(2);
    const int a = engine.alloc_voice(0, 60, 100);
    const int b = engine.alloc_voice(0, 64, 100);
    // Replaces the equal gains that the equal velocities gave, so the two levels differ. Voice 5
    // gets a higher gain, an open gate and a higher level: rendering or reading it would show 0.9
    // instead of 0.7.
    cell(a, engine.gain_elem) = GetParam().first;
    cell(b, engine.gain_elem) = GetParam().second;
    cell(5, engine.gain_elem) = 0.9f;  // voice out of effect: not rendered, not read
    cell(5, engine.gate_elem) = 1.0f;
    level(5) = 0.9f;

    process();
    EXPECT_EQ(engine.ports[level_port()], 0.7f);
    EXPECT_TRUE(engine.display_changed);
}

// Both orders, so that showing just the first or the last voice would fail one case.
INSTANTIATE_TEST_SUITE_P(EitherVoice, LoudestVoice, ::testing::Values(LevelCase{0.2f, 0.7f}, LevelCase{0.7f, 0.2f}));

TEST_F(VoiceBlocks, OutputControlsMarkTheDisplayEveryRunningBlock)
{
    start(4);
    for (int block = 0; block < 3; ++block) {
        process();
        EXPECT_TRUE(engine.display_changed) << block;
    }
}

class InvalidPolyphony : public VoiceBlocks, public ::testing::WithParamInterface<int32_t> {};

TEST_P(InvalidPolyphony, SnapsBackWithoutTouchingTheVoices)
{
    start(4);
    engine.alloc_voice(0, 60, 100);
    engine.alloc_voice(1, 62, 100);
    process();
    engine.dealloc_voice(0, 60, 0);
    engine.n_outctrls = 0;  // so that only a switch could mark the display
    const auto before = record();

    engine.polyphony = GetParam();
    process();
    EXPECT_EQ(engine.polyphony, 4);
    EXPECT_EQ(engine.nvoices, 4);
    EXPECT_EQ(record(), before);
    // record() leaves out the control cells, so the second note's open gate is checked separately.
    EXPECT_EQ(cell(1, engine.gate_elem), 1.0f);
    EXPECT_FALSE(engine.display_changed);
}

// 9 is one more than the engine's eight voices.
INSTANTIATE_TEST_SUITE_P(OutOfRange, InvalidPolyphony, ::testing::Values(0, -3, 9, INT_MIN));

class EmptyBlock : public VoiceBlocks, public ::testing::WithParamInterface<int> {};

// A negative length is taken as an empty block.
TEST_P(EmptyBlock, WritesNothingButStillRunsEveryVoice)
{
    start(4);
    engine.alloc_voice(0, 60, 127);
    std::fill(left.begin(), left.end(), garbage);
    std::fill(right.begin(), right.end(), garbage);
    // Overwritten by compute even without samples, so a voice that was skipped would still show
    // -1.
    for (int v = 0; v < 4; ++v) level(v) = -1.0f;
    const uint32_t scratch = engine.outbuf_len;
    const float phase = generator(0).phase;

    process(GetParam());
    EXPECT_EQ(left, std::vector<float>(capacity, garbage));
    EXPECT_EQ(right, std::vector<float>(capacity, garbage));
    EXPECT_EQ(engine.outbuf_len, scratch);
    // compute ran for each voice, with no samples: the test generator then
    // only sets its level.
    EXPECT_EQ(level(0), 1.0f);
    for (int v = 1; v < 4; ++v) EXPECT_EQ(level(v), 0.0f) << v;
    EXPECT_EQ(generator(0).phase, phase);
}

INSTANTIATE_TEST_SUITE_P(ZeroOrNegative, EmptyBlock, ::testing::Values(0, -1, INT_MIN));

TEST_F(VoiceBlocks, ChangedParameterReachesOnlyTheUsedVoices)
{
    start(4);
    const int32_t volume = engine.inctrls[0];  // "Gain"
    const int32_t port = engine.ui[0]->elems[volume].port;
    const int playing = engine.alloc_voice(0, 60, 100);
    engine.midivals[3][port] = 0.25f;  // as a controller on channel 3 would leave it

    engine.ports[port] = 1.5f;
    process();
    EXPECT_EQ(cell(playing, volume), 1.5f);
    EXPECT_EQ(cell(1, volume), 1.0f);
    EXPECT_EQ(engine.portvals[port], 1.5f);
    // The host's change replaces the value on all channels, including the 0.25 on channel 3, so
    // the next note there starts with 1.5.
    for (const float* channel_values : engine.midivals) EXPECT_EQ(channel_values[port], 1.5f);

    const int next = engine.alloc_voice(3, 62, 100);
    EXPECT_EQ(cell(next, volume), 1.5f);
}

}  // namespace
