// The offline render: parameter changes and MIDI at their sample positions,
// blocks split at every event time so that each takes effect exactly there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugin.h"
#include "setting.h"

struct ParameterChange {
    std::int64_t frame = 0;
    int index = 0;
    ParameterSetting setting;
    std::string origin;  // the automation file and line, or empty
};

struct MidiDelivery {
    std::int64_t frame = 0;
    std::vector<unsigned char> bytes;  // a channel message or F0 ... F7
};

struct RenderPlan {
    int sample_rate = 48000;
    int block_size = 512;
    std::int64_t length_frames = 0;  // playing time; held notes end here
    std::int64_t total_frames = 0;   // with the release tail
    std::vector<ParameterChange> changes;  // in frame order
    std::vector<MidiDelivery> messages;    // in frame order
};

// Puts changes and messages in frame order (keeping the given order within
// a frame), drops messages after the end of the playing time and releases
// the notes still held there. Answers the number of messages dropped.
std::size_t arrange_plan(RenderPlan& plan);

struct RenderCounts {
    std::int64_t frames = 0;
    std::size_t blocks = 0;
    std::size_t parameter_changes = 0;
    std::size_t midi_messages = 0;
    std::size_t sysex_messages = 0;
};

using ApplyChange = std::function<void(const ParameterChange&)>;
// Fills the plug-in's input channels, one buffer each, for the block's length.
using BlockSource = std::function<void(float* const* channels, int frames)>;
// The module's output channels and the block's length.
using BlockSink = std::function<void(const std::vector<const float*>& channels, int frames)>;
using ProgressReport = std::function<void(std::int64_t frames_done)>;

// Runs the plug-in from start to stop, in blocks no longer than the plan's;
// its inputs are silent without a source. Exceptions from the callbacks end
// the render and leave the plug-in stopped.
RenderCounts render(Plugin& plugin, const RenderPlan& plan, const BlockSource& source, const ApplyChange& apply_change,
                    const BlockSink& sink, const ProgressReport& progress);
