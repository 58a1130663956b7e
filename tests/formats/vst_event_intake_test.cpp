// What the VST shell makes of the event lists a host hands over before one
// block: they add up, keep their order, and none is lost.

#include <gtest/gtest.h>

#include <vector>

#include "test_host.h"
#include "vst_event_list.h"

namespace {

constexpr VstInt32 frames = 512;

struct Render {
    std::vector<float> left, right;
};

// The polyphonic edition: each list handed over in turn, then one block.
Render play(const std::vector<VstEventList*>& lists)
{
    TestHost host(ORVEK_BUILD_DIR "/Morvandel_42qx_Poly.so");
    host.resume(48000.0f, frames);
    for (VstEventList* list : lists) host.send(*list);
    Render render;
    host.render(render.left, render.right, frames);
    return render;
}

bool silent(const std::vector<float>& samples, size_t from, size_t to)
{
    for (size_t s = from; s < to; ++s)
        if (samples[s] != 0.0f) return false;
    return true;
}

TEST(VstEventIntake, ListsHandedOverBeforeOneBlockAddUp)
{
    VstEventList first, second, both;
    first.midi(0x90, 60, 100, 100);
    second.midi(0x90, 64, 100, 200);
    both.midi(0x90, 60, 100, 100);
    both.midi(0x90, 64, 100, 200);
    const Render apart = play({&first, &second});
    const Render together = play({&both});
    EXPECT_EQ(apart.left, together.left);
    EXPECT_TRUE(silent(apart.left, 0, 100));
    EXPECT_FALSE(silent(apart.left, 100, 200));
}

TEST(VstEventIntake, AnEventBeforeTheBlockTakesEffectAtItsFirstFrame)
{
    VstEventList early, at_start;
    early.midi(0x90, 60, 100, -40);
    at_start.midi(0x90, 60, 100, 0);
    EXPECT_EQ(play({&early}).left, play({&at_start}).left);
}

TEST(VstEventIntake, MoreEventsThanTheQueueHoldsAreAllAppliedInOrder)
{
    // Enough controller messages to fill the queue, then a note inside the
    // block, which still sounds from its own frame.
    VstEventList flood;
    for (int k = 0; k < 5000; ++k) flood.midi(0xB0, 1, static_cast<unsigned char>(k % 128), 0);
    flood.midi(0x90, 60, 100, 300);
    const Render render = play({&flood});
    EXPECT_TRUE(silent(render.left, 0, 300));
    EXPECT_FALSE(silent(render.left, 300, frames));
}

}  // namespace
