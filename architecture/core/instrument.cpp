// The instrument's lifecycle, processing and event intake, and its
// description from the generator's metadata.
#include "instrument.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "description_check.h"
#include "engine.h"
#include "generator_factory.h"
#include "host_text.h"

// The engine comes first because the channel counts that size the segment lists are asked of it.
// set_max_block then lifts ready_frames from 0, without which render's loop would take pieces of 0
// frames and never end.
Instrument::Instrument(double rate)
    : engine(std::make_unique<VSTPlugin>(VSTPlugin::declared_voices(), truncate_to_int(rate))),
      control_count(engine->control_port_count()),
      segment_inputs(static_cast<size_t>(num_inputs())),
      segment_outputs(static_cast<size_t>(num_outputs()))
{
    build_parameter_list();
    set_max_block(initial_ready_frames);
}

// Defined here, where the engine's type is complete, as the unique_ptr must be able to delete it.
Instrument::~Instrument() = default;

int Instrument::declared_parameter_count() { return VSTPlugin::numControls(); }
bool Instrument::declares_voices() { return VSTPlugin::declared_voices() > 0; }
const char* Instrument::name() { return VSTPlugin::meta_get("name", "mydsp"); }
const char* Instrument::vendor() { return VSTPlugin::meta_get("author", ""); }
const char* Instrument::product() { return VSTPlugin::meta_get("description", ""); }
const char* Instrument::version() { return VSTPlugin::meta_get("version", "0.0"); }
const char* Instrument::licence() { return VSTPlugin::meta_get("license", ""); }

std::string Instrument::name_token()
{
    std::string token = name();
    // The cast keeps bytes above 127 within what isalnum accepts.
    for (char& c : token)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') c = '_';
    return token;
}

std::vector<std::string> Instrument::description_problems()
{
    const std::unique_ptr<dsp> generator(make_generator());
    // The leading :: picks the free function; the bare name would find this member.
    return ::description_problems(*generator);
}

int Instrument::num_inputs() const { return engine->input_count(); }
int Instrument::num_outputs() const { return engine->output_count(); }
bool Instrument::takes_midi() const
{
    if (!is_effect()) return true;
    for (const ParameterInfo& info : parameters)
        if (info.midi_controller >= 0) return true;
    return false;
}

int Instrument::voice_capacity() const { return engine->voice_capacity(); }

// The rate reset and buffer growth come before start_processing, so that the first block finds
// both done; a polyphony chosen while switched off is settled here too.
void Instrument::activate(double rate, int max_block)
{
    engine->reset(truncate_to_int(rate));
    set_max_block(max_block);
    engine->settle_polyphony();
    engine->start_processing();
}

void Instrument::deactivate()
{
    engine->stop_processing();
}

void Instrument::set_rate(double rate)
{
    engine->reset(truncate_to_int(rate));
}

void Instrument::set_max_block(int frames)
{
    // Capacity grows and never shrinks: after 1024, a request for 512 changes nothing.
    // ready_frames is raised last, so render does not count on room that a failed allocation left
    // unmade.
    if (frames <= ready_frames) return;
    engine->reserve_block(frames);
    discarded.resize(static_cast<size_t>(frames));
    ready_frames = frames;
}

void Instrument::report_unknown_event(int type) const
{
    std::fprintf(stderr, "%s: unknown event type %d\n", name(), type);
}

void Instrument::apply(const BlockEvent& event)
{
    switch (event.type) {
    case BlockEvent::Type::midi: {
        // The engine reads a status byte and two data bytes.
        unsigned char message[3] = {event.midi[0], event.midi[1], event.midi[2]};
        engine->process_midi(message, 3);
        break;
    }
    case BlockEvent::Type::sysex:
        // Without voices, system-exclusive messages are dropped.
        if (has_voices() && event.sysex && event.size > 0) engine->process_sysex(event.sysex, event.size);
        break;
    case BlockEvent::Type::parameter:
        // A "polyphony" or a tuning takes effect at its frame, for the notes
        // that follow it.
        if (set_value(event.index, event.value) && (is_polyphony(event.index) || is_tuning(event.index))) {
            engine->settle_polyphony();
            engine->apply_pending_tuning();
        }
        break;
    }
}

// Returns whether the engine reported a display change after any piece. With 1024 ready frames,
// 2500 frames go as 1024, 1024 and 452; zero or negative frames skip the loop and give false.
bool Instrument::render(int frames, float** inputs, float** outputs, int offset)
{
    bool display_changed = false;
    const size_t ins = segment_inputs.size(), outs = segment_outputs.size();
    // At most the largest block the instrument was made ready for at a time:
    // nothing grows while processing.
    for (int done = 0; done < frames;) {
        const int length = std::min(frames - done, ready_frames);
        const int at = offset + done;
        for (size_t c = 0; c < ins; ++c) segment_inputs[c] = inputs && inputs[c] ? inputs[c] + at : nullptr;
        // Discarded outputs share one buffer, written from its start by every piece, so it needs
        // ready_frames floats and no more.
        for (size_t c = 0; c < outs; ++c) segment_outputs[c] = outputs[c] ? outputs[c] + at : discarded.data();
        engine->process_audio(length, segment_inputs.data(), segment_outputs.data());
        display_changed |= engine->host_display_changed();
        done += length;
    }
    return display_changed;
}

void Instrument::begin_block(int frames, float** inputs, float** outputs)
{
    // A "polyphony" and a tuning selected since the last block reach the
    // notes of this one.
    engine->settle_polyphony();
    engine->apply_pending_tuning();
    block = Block{std::max(frames, 0), inputs, outputs, 0, false, false};
}

// Audio up to the event is rendered before it is applied, so the change is heard from its frame
// on. In a block of 256 with 100 frames reached, frame 40 becomes 100 and frame 300 becomes 255.
// After end_block, reached equals frames, past the clamp's upper limit for a non-empty block, so
// begin_block must run before another event.
void Instrument::block_event(const BlockEvent& event)
{
    // Late or out-of-order events take effect at the last frame reached.
    const auto last = static_cast<uint32_t>(std::max(block.frames - 1, 0));
    const int at = static_cast<int>(std::clamp(event.frame, static_cast<uint32_t>(block.reached), last));
    block.display_changed |= render(at - block.reached, block.inputs, block.outputs, block.reached);
    block.reached = at;
    block.had_events = true;
    apply(event);
}

bool Instrument::end_block()
{
    // render does nothing for 0 frames, so an empty block without events is handed to the engine
    // directly.
    if (block.frames == 0 && !block.had_events) {
        engine->process_audio(0, block.inputs, block.outputs);
        return engine->host_display_changed();
    }
    block.display_changed |= render(block.frames - block.reached, block.inputs, block.outputs, block.reached);
    block.reached = block.frames;
    return block.display_changed;
}

bool Instrument::process(int frames, float** inputs, float** outputs, const BlockEvent* events, size_t count)
{
    // A negative count with events goes on: begin_block makes it 0 and the events are still
    // applied.
    if (frames < 0 && count == 0) return false;
    begin_block(frames, inputs, outputs);
    for (size_t e = 0; e < count; ++e) block_event(events[e]);
    return end_block();
}
