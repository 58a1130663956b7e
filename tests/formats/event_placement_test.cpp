// Where a host's events take effect: at their own frame, in every format,
// whatever the host's blocks are; the mono edition's VST module takes them
// when they are handed over, at its next block's first frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "format_player.h"
#include "placement_plugins.h"

namespace {

using Channels = std::vector<std::vector<float>>;

constexpr long phrase_frames = 6000;

// Notes (three in one frame), bends, controller 1 and a tuning message, at the first and last
// frames of blocks of 64 .. 1024, and between.
std::vector<PhraseEvent> phrase()
{
    std::vector<PhraseEvent> events = {
        {0, {0x90, 60, 100}},    {0, {0x90, 64, 90}},    {0, {0x90, 67, 80}},   {63, {0xB0, 1, 20}},
        {64, {0xE0, 0, 0x50}},   {300, {0x90, 72, 110}}, {511, {0x80, 60, 0}},  {512, {0xB0, 1, 100}},
        {700, {0xE0, 0, 0x40}},  {1023, {0x80, 64, 0}},  {1023, {0x80, 67, 0}}, {1024, {0x90, 48, 70}},
        {2047, {0x80, 72, 0}},   {2048, {0x80, 48, 0}},  {2049, {0x91, 55, 100}}, {3001, {0x81, 55, 0}},
    };
    // A real-time octave tuning: every C sounds 40 cents higher, on every channel.
    events.push_back({800, {0xF0, 0x7F, 0x7F, 0x08, 0x08, 0x03, 0x7F, 0x7F, 0x60, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40,
                            0x40, 0x40, 0x40, 0x40, 0x40, 0xF7}});
    for (long frame = 1500; frame < 1800; frame += 37)
        events.push_back({frame, {0xB0, 1, static_cast<unsigned char>(frame % 128)}});
    std::stable_sort(events.begin(), events.end(),
                     [](const PhraseEvent& a, const PhraseEvent& b) { return a.frame < b.frame; });
    return events;
}

// Frames per block: 0 stands for an irregular sequence.
const int block_sizes[] = {1, 64, 256, 512, 1024, 0};

int block_length(int block_size, long block)
{
    static constexpr int irregular[] = {1, 7, 64, 500, 1, 1228, 199, 63, 65, 2048, 3};
    return block_size > 0 ? block_size : irregular[block % 11];
}

// How the events of a block are handed over.
enum class Delivery {
    at_frames,        // each at its own frame
    at_block_starts,  // each at its block's first frame
    late,             // as at_frames, but one that falls on a block's first frame comes with the block before,
                      // past that block's end
};

// The phrase through player in blocks of block_size, the plug-in's inputs
// a steady signal; every output channel, end to end.
Channels render(FormatPlayer& player, int block_size, Delivery delivery)
{
    const std::vector<PhraseEvent> events = phrase();
    Channels out(static_cast<size_t>(player.output_count()), std::vector<float>(phrase_frames));
    Channels in(static_cast<size_t>(player.input_count()), std::vector<float>(phrase_frames));
    for (size_t c = 0; c < in.size(); ++c)
        for (long s = 0; s < phrase_frames; ++s)
            in[c][static_cast<size_t>(s)] = 0.5f * std::sin(0.01f * static_cast<float>(s) * static_cast<float>(c + 1));
    size_t next = 0;
    long done = 0;
    for (long block = 0; done < phrase_frames; ++block) {
        const int n = static_cast<int>(std::min<long>(block_length(block_size, block), phrase_frames - done));
        std::vector<PhraseEvent> handed;
        for (; next < events.size() && events[next].frame < done + n; ++next) {
            PhraseEvent event = events[next];
            event.frame = delivery == Delivery::at_block_starts ? 0 : event.frame - done;
            handed.push_back(event);
        }
        if (delivery == Delivery::late)
            while (next < events.size() && events[next].frame == done + n) handed.push_back({n, events[next++].bytes});
        std::vector<float*> inputs, outputs;
        for (auto& channel : in) inputs.push_back(channel.data() + done);
        for (auto& channel : out) outputs.push_back(channel.data() + done);
        player.block(n, handed, inputs, outputs);
        done += n;
    }
    return out;
}

// The first frame where two renders differ, or -1.
long first_difference(const Channels& a, const Channels& b)
{
    for (size_t c = 0; c < a.size() && c < b.size(); ++c)
        for (size_t s = 0; s < a[c].size(); ++s)
            if (std::memcmp(&a[c][s], &b[c][s], sizeof(float)) != 0) return static_cast<long>(s);
    return a.size() == b.size() ? -1 : 0;
}

bool sounds(const Channels& channels)
{
    for (const auto& channel : channels)
        for (float x : channel)
            if (x != 0.0f) return true;
    return false;
}

struct Placed {
    PluginFiles plugin;
    int block_size;
};

class EventPlacement : public testing::TestWithParam<Placed> {};

// Every format places each event at its frame: the samples of a host that
// hands every event at the start of a one-frame block, at any block size.
TEST_P(EventPlacement, EveryFormatPlacesEventsAtTheirFrames)
{
    const Placed& placed = GetParam();
    ASSERT_EQ(available_formats(placed.plugin).size(), 3u) << "VST 2.4, LV2 and CLAP";
    const auto reference_player = make_player(placed.plugin, PluginFormat::vst2, 1);
    const Channels reference = render(*reference_player, 1, Delivery::at_frames);
    ASSERT_TRUE(sounds(reference));
    for (PluginFormat format : available_formats(placed.plugin)) {
        const auto player = make_player(placed.plugin, format, placed.block_size > 0 ? placed.block_size : 2048);
        EXPECT_EQ(first_difference(render(*player, placed.block_size, Delivery::at_frames), reference), -1)
            << format_name(format);
    }
}

// An event past a block's end takes effect at its last frame, the same in
// every format.
TEST_P(EventPlacement, EventsPastTheEndTakeEffectAtTheLastFrameInEveryFormat)
{
    const Placed& placed = GetParam();
    const int max_block = placed.block_size > 0 ? placed.block_size : 2048;
    const auto vst = make_player(placed.plugin, PluginFormat::vst2, max_block);
    const Channels expected = render(*vst, placed.block_size, Delivery::late);
    for (PluginFormat format : available_formats(placed.plugin)) {
        const auto player = make_player(placed.plugin, format, max_block);
        EXPECT_EQ(first_difference(render(*player, placed.block_size, Delivery::late), expected), -1)
            << format_name(format);
    }
}

std::vector<Placed> placements()
{
    std::vector<Placed> cases;
    for (const PluginFiles& plugin : {poly_edition(), voiced_test(), mapped_test()})
        for (int block_size : block_sizes) cases.push_back({plugin, block_size});
    return cases;
}

std::string placement_name(const testing::TestParamInfo<Placed>& info)
{
    return info.param.plugin.name + "_" +
           (info.param.block_size > 0 ? "Block" + std::to_string(info.param.block_size) : std::string("Irregular"));
}

INSTANTIATE_TEST_SUITE_P(Plugins, EventPlacement, testing::ValuesIn(placements()), placement_name);

// The mono edition's VST module: an event inside a block sounds as the same
// event at the block's first frame; its other formats place events at their
// frames.
TEST(MonoEditionEventIntake, VstTakesEventsWhenHandedOver)
{
    for (int block_size : {64, 256, 1024, 0}) {
        const int max_block = block_size > 0 ? block_size : 2048;
        const auto inside = make_player(mono_edition(), PluginFormat::vst2, max_block);
        const auto at_starts = make_player(mono_edition(), PluginFormat::vst2, max_block);
        const Channels handed_inside = render(*inside, block_size, Delivery::at_frames);
        ASSERT_TRUE(sounds(handed_inside));
        EXPECT_EQ(first_difference(handed_inside, render(*at_starts, block_size, Delivery::at_block_starts)), -1)
            << "block " << block_size;
        const auto lv2 = make_player(mono_edition(), PluginFormat::lv2, max_block);
        EXPECT_NE(first_difference(render(*lv2, block_size, Delivery::at_frames), handed_inside), -1)
            << "block " << block_size;
    }
}

}  // namespace
