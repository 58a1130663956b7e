/*
 * Puts a plan in order, then plays it through the plug-in. arrange_plan has to run before render,
 * which walks the changes and the messages with one forward cursor each and relies on both being
 * sorted by frame. Each pass of render's loop hands over whatever is due at the current position,
 * cuts the block short at the next event, has the plug-in process it and passes the result to the
 * sink.
 */
#include "render.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <utility>

#include "host_error.h"

namespace {

constexpr unsigned char status_note_off = 0x80;
constexpr unsigned char status_note_on = 0x90;

// An empty message is tested first, because front() needs at least one byte.
bool is_sysex(const std::vector<unsigned char>& bytes) { return !bytes.empty() && bytes.front() == 0xF0; }

// One buffer of a block's length per channel.
class Buffers {
public:
    Buffers(int channels, size_t frames) : samples_(static_cast<size_t>(channels), std::vector<float>(frames))
    {
        // The pointers stay valid because no channel is resized after this; clear() only
        // overwrites samples.
        for (auto& channel : samples_) pointers_.push_back(channel.data());
    }
    const std::vector<float*>& pointers() const { return pointers_; }
    void clear(int frames)
    {
        for (auto& channel : samples_) std::fill(channel.begin(), channel.begin() + frames, 0.0f);
    }

private:
    std::vector<std::vector<float>> samples_;
    std::vector<float*> pointers_;
};

// Stops the plug-in however the render ends.
class Running {
public:
    // A throw from a callback or from process() unwinds through the destructor, so stop() follows
    // a successful start() on each way out of render.
    explicit Running(Plugin& plugin) : plugin_(plugin) { plugin_.start(); }
    ~Running() { plugin_.stop(); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    Plugin& plugin_;
};

}  // namespace

std::size_t arrange_plan(RenderPlan& plan)
{
    const auto by_frame = [](const auto& a, const auto& b) { return a.frame < b.frame; };
    std::stable_sort(plan.changes.begin(), plan.changes.end(), by_frame);
    std::stable_sort(plan.messages.begin(), plan.messages.end(), by_frame);

    // A message exactly at length_frames is kept. The list is sorted, so everything from the first
    // late message onwards is late too.
    const auto end = std::find_if(plan.messages.begin(), plan.messages.end(),
                                  [&](const MidiDelivery& m) { return m.frame > plan.length_frames; });
    const auto dropped = static_cast<std::size_t>(plan.messages.end() - end);
    plan.messages.erase(end, plan.messages.end());

    // Notes still held at the end of the playing time are released there, so
    // that the tail carries their release.
    std::set<std::pair<int, int>> held;  // channel, note
    for (const MidiDelivery& message : plan.messages) {
        // A note message has three bytes: status, note and velocity. Shorter ones cannot change
        // which notes are held.
        if (message.bytes.size() < 3 || is_sysex(message.bytes)) continue;
        const int kind = message.bytes[0] & 0xF0;
        const int channel = message.bytes[0] & 0x0F;
        const int note = message.bytes[1];
        // A note-on with velocity 0 counts as a release, by MIDI convention. Status 0x93, for
        // instance, splits into kind 0x90 and channel 3.
        if (kind == status_note_on && message.bytes[2] > 0)
            held.insert({channel, note});
        else if (kind == status_note_off || kind == status_note_on)
            held.erase({channel, note});
    }
    // Everything left lies at or before length_frames, so appending here keeps the list sorted,
    // and a release follows any message already at that frame.
    for (const auto& [channel, note] : held)
        plan.messages.push_back({plan.length_frames,
                                 {static_cast<unsigned char>(status_note_off | channel), static_cast<unsigned char>(note), 0}});
    return dropped;
}

RenderCounts render(Plugin& plugin, const RenderPlan& plan, const BlockSource& source, const ApplyChange& apply_change,
                    const BlockSink& sink, const ProgressReport& progress)
{
    const int channels = plugin.output_channels();
    if (channels <= 0) throw HostError("the plug-in has no audio outputs to render");
    const auto block = static_cast<size_t>(plan.block_size);
    Buffers input_buffers(plugin.input_channels(), block);
    Buffers output_buffers(channels, block);
    // The same output buffers seen as const, built once because a vector of float* does not
    // convert to a vector of const float*.
    std::vector<const float*> rendered(output_buffers.pointers().begin(), output_buffers.pointers().end());

    RenderCounts counts;
    size_t next_change = 0, next_message = 0;
    Running running(plugin);

    std::int64_t position = 0;
    // Events at or beyond total_frames are never reached, and so are not counted either.
    while (position < plan.total_frames) {
        // Changes go before messages, so a note starting at the same frame already meets the new
        // parameter values.
        while (next_change < plan.changes.size() && plan.changes[next_change].frame <= position) {
            apply_change(plan.changes[next_change++]);
            ++counts.parameter_changes;
        }
        while (next_message < plan.messages.size() && plan.messages[next_message].frame <= position) {
            const MidiDelivery& message = plan.messages[next_message++];
            plugin.queue_midi(message.bytes);
            ++(is_sysex(message.bytes) ? counts.sysex_messages : counts.midi_messages);
        }

        // Both cursors now point past position, so an event cannot make the block empty. With
        // blocks of 512 and a single event at frame 700, the blocks run 0 to 512, 512 to 700 and
        // 700 to 1212.
        std::int64_t block_end = std::min(plan.total_frames, position + plan.block_size);
        if (next_change < plan.changes.size()) block_end = std::min(block_end, plan.changes[next_change].frame);
        if (next_message < plan.messages.size()) block_end = std::min(block_end, plan.messages[next_message].frame);
        const int frames = static_cast<int>(block_end - position);

        // A module with the old accumulating call adds into its outputs, and
        // a plug-in may overwrite its inputs.
        output_buffers.clear(frames);
        if (source)
            source(input_buffers.pointers().data(), frames);
        else
            input_buffers.clear(frames);
        plugin.process(input_buffers.pointers().data(), output_buffers.pointers().data(), frames);
        sink(rendered, frames);
        ++counts.blocks;
        position = block_end;
        progress(position);
    }
    counts.frames = position;
    return counts;
}
