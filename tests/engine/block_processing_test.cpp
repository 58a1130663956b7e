/*
 * Runs audio blocks through an engine without voices and checks what they do to the output
 * buffers, the parameter cells and the display flag. A host value is stored in ports, and the next
 * block of a running engine pushes it to the generator's cell, to portvals and to the value kept
 * for each MIDI channel. A stopped engine writes silence and leaves the push undone, so tests that
 * expect a push set running before they process. The buffers start out filled with a marker, which
 * tells written samples from untouched ones.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "atomic_cell.h"
#include "engine.h"
#include "mydsp.h"

namespace {

constexpr size_t capacity = 256;
constexpr float garbage = -123.0f;

class PluginBlocks : public ::testing::Test {
protected:
    VSTPlugin engine{0, 44100};
    std::vector<float> left = std::vector<float>(capacity, garbage);
    std::vector<float> right = std::vector<float>(capacity, garbage);
    // Must stay declared after the two vectors, since members are initialised in order and this
    // takes their data pointers. Resizing a vector would leave it dangling, so the buffers are
    // only refilled in place.
    float* outputs[2] = {left.data(), right.data()};

    void process(int count = 64) { engine.process_audio(count, nullptr, outputs); }
    float& cell(int32_t port) const { return *engine.ui[0]->elems[engine.ctrls[port]].value_ptr; }
    // Copies the raw bytes of the whole generator object, so a change in any of its fields shows
    // up when two copies are compared.
    std::vector<unsigned char> generator_bytes() const
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(engine.dsp[0]);
        return {bytes, bytes + sizeof(mydsp)};
    }
    void fill_with_garbage()
    {
        std::fill(left.begin(), left.end(), garbage);
        std::fill(right.begin(), right.end(), garbage);
    }
};

TEST_F(PluginBlocks, StoppedEngineSilencesBothOutputsWithoutRunningTheGenerator)
{
    // One running block with the gate on comes first, so the stopped block is compared against a
    // generator already in use.
    engine.running = true;
    store_cell(engine.ports[13], 1.0f);  // "gate"
    process();
    engine.running = false;
    fill_with_garbage();
    const auto state = generator_bytes();

    process(100);
    for (size_t s = 0; s < 100; ++s) ASSERT_EQ(left[s], 0.0f) << s;
    for (size_t s = 0; s < 100; ++s) ASSERT_EQ(right[s], 0.0f) << s;
    // Sample 100 is the first past the block and must keep the marker: silence covers the
    // requested length, not the whole buffer.
    EXPECT_EQ(left[100], garbage);
    EXPECT_EQ(generator_bytes(), state);
    EXPECT_FALSE(engine.display_changed);
}

TEST_F(PluginBlocks, StoppedEngineDoesNotPushParameters)
{
    // running is still false after construction, so 1.25 waits in the port while the cell and
    // portvals keep the initial 0.17.
    store_cell(engine.ports[2], 1.25f);
    process();
    EXPECT_EQ(cell(2), 0.17f);
    EXPECT_EQ(engine.portvals[2], 0.17f);
}

TEST_F(PluginBlocks, RunningEngineRendersStraightIntoTheHostsBuffers)
{
    engine.running = true;
    process(static_cast<int>(capacity));
    for (size_t s = 0; s < capacity; ++s) {
        ASSERT_NE(left[s], garbage) << s;
        ASSERT_NE(right[s], garbage) << s;
    }
}

struct PortChange {
    int32_t port;
    float value;
};

class ChangedParameter : public PluginBlocks, public ::testing::WithParamInterface<PortChange> {};

TEST_P(ChangedParameter, ReachesTheCellAtTheNextBlock)
{
    const auto [port, value] = GetParam();
    engine.running = true;
    // Differs from each value under test, so the loop over midivals fails if the push skips a
    // channel.
    engine.midivals[9][port] = 99.0f;  // as a controller on channel 9 would leave it
    store_cell(engine.ports[port], value);
    // Guards against a case that equals the initial value, which would pass without any push.
    EXPECT_NE(cell(port), value);

    process();
    EXPECT_EQ(cell(port), value);
    EXPECT_EQ(engine.portvals[port], value);
    for (const float* channel_values : engine.midivals) EXPECT_EQ(channel_values[port], value);
    EXPECT_TRUE(engine.display_changed);
}

INSTANTIATE_TEST_SUITE_P(SomePorts, ChangedParameter,
                         ::testing::Values(PortChange{0, 100.0f},    // "Ctrl Value IN (Ctrl 1)"
                                           PortChange{2, 1.5f},      // "Gain"
                                           PortChange{12, 440.0f},   // "freq"
                                           PortChange{13, 1.0f},     // "gate"
                                           PortChange{15, 2.0f}));   // "ratio"

TEST_F(PluginBlocks, ValueAlreadyPushedIsNotWrittenAgain)
{
    engine.running = true;
    store_cell(engine.ports[2], 1.5f);
    process();
    ASSERT_TRUE(engine.display_changed);

    // The port still equals portvals, so there is nothing to push. An engine that compared the
    // port with the cell would overwrite the 7.
    cell(2) = 7.0f;  // a sentinel the engine must leave alone
    store_cell(engine.ports[2], 1.5f);
    process();
    EXPECT_EQ(cell(2), 7.0f);
    EXPECT_FALSE(engine.display_changed);
}

TEST_F(PluginBlocks, NothingChangedLeavesTheDisplayAlone)
{
    engine.running = true;
    for (int block = 0; block < 3; ++block) {
        process();
        EXPECT_FALSE(engine.display_changed) << block;
    }
}

class EmptyPluginBlock : public PluginBlocks, public ::testing::WithParamInterface<int> {};

// A negative length is taken as an empty block.
TEST_P(EmptyPluginBlock, WritesNoSample)
{
    engine.running = true;
    store_cell(engine.ports[2], 1.5f);

    process(GetParam());
    EXPECT_EQ(left, std::vector<float>(capacity, garbage));
    EXPECT_EQ(right, std::vector<float>(capacity, garbage));
    EXPECT_EQ(cell(2), 1.5f);  // the block's other steps still run
    // A negative count turned into an unsigned size would be huge, so the length must still be 0
    // here.
    EXPECT_EQ(engine.outbuf_len, 0u);

    process(64);
    for (size_t s = 0; s < 64; ++s) ASSERT_NE(left[s], garbage) << s;
}

INSTANTIATE_TEST_SUITE_P(ZeroOrNegative, EmptyPluginBlock, ::testing::Values(0, -1, INT_MIN));

}  // namespace
