// Processing as a CLAP host drives it: every output sample written on every
// call, whatever the buffers and event lists; events taking effect at their
// frame (one block with events inside it sounds as the same block cut at
// each event); the lifecycle in any legal order at any rate and block size;
// instances side by side; the samples of the VST module for events at block
// starts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "clap_plugins.h"
#include "clap_test_host.h"
#include "test_host.h"
#include "vst_event_list.h"

namespace {

using Channels = std::vector<std::vector<float>>;

// A timed event of a phrase, the same in every plug-in: a note, a MIDI
// message or a change of the first parameter a host may move.
struct PhraseEvent {
    // Counted from the first frame of the whole phrase. Phrases list their events in rising frame
    // order, which cut() needs to group them.
    uint32_t frame;
    // The order and number of kinds matter: a test below casts frame % 5 to this type, so the
    // values must stay 0 to 4.
    enum Kind { note_on, note_off, controller, bend, parameter } kind;
    // The key for notes, the second data byte for controller and bend, and tenths of the range for
    // a parameter, 0 to 10.
    int value;
};

// Most tests here render the same material twice, on separate instances or along two routes, and
// compare the samples exactly. Both sides must therefore start from the same state, which fresh()
// sets up; the fixture's own `host` supplies parameter data and serves the lifecycle tests.
class ClapProcessing : public testing::TestWithParam<ClapPluginCase> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use `host`
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(host.loaded()) << GetParam().clap_file; }

    // The first parameter a host may move, and a value of it for `step`.
    clap_param_info_t moved_parameter() const
    {
        for (uint32_t i = 0; i < host.parameter_count(); ++i) {
            const clap_param_info_t info = host.parameter(i);
            if (!(info.flags & CLAP_PARAM_IS_READONLY)) return info;
        }
        // With no movable parameter the result is all zeros: id 0 and an empty range.
        return clap_param_info_t{};
    }

    // `at` is passed apart from event.frame because whole() places an event at its own frame while
    // cut() places it at frame 0 of a shorter block.
    void add(ClapEventList& list, const PhraseEvent& event, uint32_t at) const
    {
        switch (event.kind) {
        case PhraseEvent::note_on: list.note(CLAP_EVENT_NOTE_ON, at, 0, static_cast<int16_t>(event.value), 0.8); break;
        case PhraseEvent::note_off: list.note(CLAP_EVENT_NOTE_OFF, at, 0, static_cast<int16_t>(event.value), 0.0); break;
        case PhraseEvent::controller: list.midi(at, 0xB0, 1, static_cast<unsigned char>(event.value)); break;
        // The value is the high data byte and the low one is 0, so 100 bends to 100 * 128 = 12800,
        // above the centre of 8192.
        case PhraseEvent::bend: list.midi(at, 0xE0, 0, static_cast<unsigned char>(event.value)); break;
        case PhraseEvent::parameter: {
            const clap_param_info_t info = moved_parameter();
            // CLAP parameter events carry plain values, not 0 to 1, so the tenths are scaled to
            // the range: 8 on a range of -20 to 20 gives -20 + 40 * 8 / 10 = 12.
            list.parameter(at, info.id, info.min_value + (info.max_value - info.min_value) * event.value / 10.0);
            break;
        }
        }
    }

    // The effect's input: a plain tone on both channels.
    static float input_sample(size_t frame) { return 0.4f * std::sin(0.031f * static_cast<float>(frame)); }

    // Renders `frames` frames from `offset` of the phrase's input with the
    // events, in one processing call, into `out` (appended).
    void render(ClapTestHost& plugin, uint32_t frames, size_t offset, const ClapEventList* events, Channels& out)
    {
        std::vector<float> in(frames);
        for (uint32_t i = 0; i < frames; ++i) in[i] = input_sample(offset + i);
        // Filled with NAN so that a sample the plug-in leaves unwritten is caught by
        // all_written().
        std::vector<float> left(frames, NAN), right(frames, NAN);
        // An effect reads one buffer through both channels; a plug-in without inputs is given no
        // input channels.
        const std::vector<float*> inputs =
            GetParam().inputs ? std::vector<float*>{in.data(), in.data()} : std::vector<float*>{};
        plugin.process(frames, inputs, {left.data(), right.data()}, events ? events->events() : nullptr);
        out[0].insert(out[0].end(), left.begin(), left.end());
        out[1].insert(out[1].end(), right.begin(), right.end());
    }

    // The phrase in one block, and cut into blocks at each event's frame
    // with the event at the start of its block.
    Channels whole(ClapTestHost& plugin, uint32_t frames, const std::vector<PhraseEvent>& phrase)
    {
        ClapEventList events;
        // Events enter the list in phrase order, and CLAP requires a list sorted by time, so the
        // phrase must already be sorted.
        for (const PhraseEvent& e : phrase) add(events, e, e.frame);
        Channels out(2);
        render(plugin, frames, 0, &events, out);
        return out;
    }
    // For a 512-frame phrase with events at 5, 5, 100 and 511, this renders frames 0 to 4 without
    // events, then blocks of 95, 411 and 1 frames. Both events of frame 5 open the 95-frame block.
    Channels cut(ClapTestHost& plugin, uint32_t frames, const std::vector<PhraseEvent>& phrase)
    {
        Channels out(2);
        uint32_t at = 0;
        for (size_t e = 0; e < phrase.size();) {
            // An event at or past the end counts as being on the last frame: 600 in a phrase of
            // 512 becomes 511. `frames` must be at least 1, since 0 - 1 wraps round.
            const uint32_t start = std::min(phrase[e].frame, frames - 1);
            // True only for the stretch before the first event. After that each block ends where
            // the next group starts, so `at` already equals `start`.
            if (start > at) {
                render(plugin, start - at, at, nullptr, out);
                at = start;
            }
            ClapEventList events;
            // Gathers the events that share a frame into one list, in their order, since a block
            // can only start once at that frame.
            for (; e < phrase.size() && std::min(phrase[e].frame, frames - 1) == start; ++e) add(events, phrase[e], 0);
            const uint32_t next = e < phrase.size() ? std::min(phrase[e].frame, frames - 1) : frames;
            render(plugin, next - at, at, &events, out);
            at = next;
        }
        // Reached with frames left over only when the phrase is empty, because the last group's
        // block runs to the end.
        if (at < frames) render(plugin, frames - at, at, nullptr, out);
        return out;
    }

    // A fresh instance, processing, with the mono edition's gate open so
    // that it sounds.
    std::unique_ptr<ClapTestHost> fresh(double rate = 48000.0, uint32_t max_frames = 4096)
    {
        auto plugin = std::make_unique<ClapTestHost>(GetParam().clap_file);
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(plugin->activate(rate, max_frames));
        ClapEventList gate;
        // Found by name because not every plug-in has a gate; without one the list stays empty and
        // the call below changes no parameter.
        for (uint32_t i = 0; i < plugin->parameter_count(); ++i)
            if (std::string(plugin->parameter(i).name) == "gate") gate.parameter(0, plugin->parameter(i).id, 1.0);
        Channels ignored(2);
        // A call of 0 frames delivers the gate event without using up a frame, so frame 0 of a
        // phrase is the first one the instance renders.
        render(*plugin, 0, 0, &gate, ignored);
        return plugin;
    }

    // SetUp loads it but does not activate it, so a test that renders with it must activate it
    // first.
    ClapTestHost host{GetParam().clap_file};
};

// Relies on the buffers having been filled with NAN beforehand. Infinities fail too, and output
// without samples passes.
bool all_written(const Channels& out)
{
    for (const auto& channel : out)
        for (const float s : channel)
            if (!std::isfinite(s)) return false;
    return true;
}

// Exact zeros, with no threshold: a tail of any tiny non-zero level counts as sound.
bool silent(const Channels& out)
{
    for (const auto& channel : out)
        for (const float s : channel)
            if (s != 0.0f) return false;
    return true;
}

TEST_P(ClapProcessing, EveryOutputSampleIsWrittenWithNoEmptyAndNullEventLists)
{
    const auto plugin = fresh();
    ClapEventList empty;
    // A list that exists but whose size and get callbacks are null, as distinct from a null list
    // and from an empty one.
    const clap_input_events_t without_callbacks{nullptr, nullptr, nullptr};
    for (const clap_input_events_t* in : {static_cast<const clap_input_events_t*>(nullptr), empty.events(),
                                          &without_callbacks}) {
        // Fresh NAN buffers for every list, so samples written in one round cannot pass for those
        // of the next.
        std::vector<float> left(256, NAN), right(256, NAN);
        EXPECT_EQ(plugin->process(0, {}, {left.data(), right.data()}, in), CLAP_PROCESS_CONTINUE);
        EXPECT_TRUE(std::isnan(left[0])) << "a call of 0 frames wrote a frame";
        std::vector<float> in_left(256, 0.1f), in_right(256, -0.1f);
        const std::vector<float*> inputs =
            GetParam().inputs ? std::vector<float*>{in_left.data(), in_right.data()} : std::vector<float*>{};
        EXPECT_EQ(plugin->process(256, inputs, {left.data(), right.data()}, in), CLAP_PROCESS_CONTINUE);
        EXPECT_TRUE(all_written({left, right}));
    }
}

TEST_P(ClapProcessing, EventsAtEveryFrameOfABlockTakeEffectAtTheirFrame)
{
    std::vector<PhraseEvent> phrase;
    for (uint32_t frame = 0; frame < 64; ++frame) {
        // The kinds take turns: frame 0 is a note-on, 1 a note-off, 2 a controller, 3 a bend, 4 a
        // parameter, and 5 a note-on again.
        const auto kind = static_cast<PhraseEvent::Kind>(frame % 5);
        // Parameters take 0 to 10, the tenths add() expects, and the rest 48 to 59. Frame 14 is a
        // parameter with 14 % 11 = 3, three tenths of the range; frame 13 is a bend of 48 + 1 =
        // 49.
        phrase.push_back({frame, kind, kind == PhraseEvent::parameter ? static_cast<int>(frame % 11)
                                                                      : 48 + static_cast<int>(frame % 12)});
    }
    const auto one = fresh(), other = fresh();
    const Channels in_one_block = whole(*one, 64, phrase);
    const Channels cut_at_each = cut(*other, 64, phrase);
    // Checked before comparing, because NAN never equals itself and would make the comparison fail
    // without telling why.
    ASSERT_TRUE(all_written(in_one_block));
    EXPECT_EQ(in_one_block, cut_at_each);
}

TEST_P(ClapProcessing, ParameterAndNoteEventsInOneBlockTakeEffectAtTheirFrames)
{
    // Pairs of events share frames 5 and 511, so their order within a frame counts, and 511 is the
    // last frame of the block.
    const std::vector<PhraseEvent> phrase = {
        {5, PhraseEvent::note_on, 60},    {5, PhraseEvent::note_on, 64},   {100, PhraseEvent::parameter, 8},
        {200, PhraseEvent::controller, 90}, {300, PhraseEvent::note_off, 60}, {301, PhraseEvent::bend, 100},
        {511, PhraseEvent::parameter, 2},  {511, PhraseEvent::note_off, 64}};
    const auto one = fresh(), other = fresh();
    const Channels in_one_block = whole(*one, 512, phrase);
    EXPECT_EQ(in_one_block, cut(*other, 512, phrase));
    // Two silent renders would match as well, so the phrase has to be heard.
    EXPECT_FALSE(silent(in_one_block));
    // Rendered again after the block: the same instance goes on from there.
    EXPECT_EQ(whole(*one, 512, {}), whole(*other, 512, {}));
}

TEST_P(ClapProcessing, EventsAtBlockStartsSoundAsInTheVstModule)
{
    TestHost vst(GetParam().vst_module.c_str());
    ASSERT_NE(vst.effect, nullptr);
    vst.resume(48000.0f, 512);
    const auto clap = fresh(48000.0, 512);
    // Opens the gate as fresh() does for the CLAP instance; otherwise the two would start in
    // different states.
    for (VstInt32 p = 0; p < vst.effect->numParams; ++p)
        if (vst.name(p) == "gate") vst.set(p, 1.0f);
    // Notes and controllers at each block's first frame; parameters between
    // blocks as VST hosts set them.
    const clap_param_info_t moved = moved_parameter();
    // The loop below sets VST parameter 0 and sends CLAP events to `moved`, so the two must be the
    // same parameter.
    ASSERT_EQ(moved.id, host.parameter(0).id) << "the VST module's parameter 0 is the one moved";
    Channels clap_out(2), vst_out(2);
    for (int block = 0; block < 12; ++block) {
        const auto key = static_cast<unsigned char>(48 + block * 3);
        VstEventList midi;
        ClapEventList events;
        // Both sides get raw MIDI, so the velocity is the same whole number and not a converted
        // CLAP note velocity.
        midi.midi(0x90, key, 100);
        events.midi(0, 0x90, key, 100);
        midi.midi(0xB0, 1, static_cast<unsigned char>(block * 10));
        events.midi(0, 0xB0, 1, static_cast<unsigned char>(block * 10));
        // Blocks 2, 5, 8 and 11 move the parameter, to 2/4, 0/4, 3/4 and 1/4 of the VST range.
        if (block % 3 == 2) {
            const float x = static_cast<float>(block % 5) / 4.0f;
            vst.set(0, x);
            // The VST value's text is the plain value the CLAP event carries.
            double plain = NAN;
            ASSERT_TRUE(host.params()->text_to_value(host.plugin, moved.id, vst.display(0).c_str(), &plain));
            events.parameter(0, moved.id, plain);
        }
        // Sent before process() so that the events belong to the block about to be rendered.
        vst.send(midi);
        std::vector<float> in(512), left(512), right(512);
        // The tone carries on across blocks: block 1 starts at input frame 512, the same offset
        // that render() is given below.
        for (size_t i = 0; i < in.size(); ++i) in[i] = input_sample(static_cast<size_t>(block) * 512 + i);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data(), right.data()};
        vst.process(GetParam().inputs ? inputs : nullptr, outputs, 512);
        vst_out[0].insert(vst_out[0].end(), left.begin(), left.end());
        vst_out[1].insert(vst_out[1].end(), right.begin(), right.end());
        render(*clap, 512, static_cast<size_t>(block) * 512, &events, clap_out);
    }
    EXPECT_FALSE(silent(clap_out));
    EXPECT_EQ(clap_out, vst_out);
}

struct Activation {
    double rate;
    // The largest block the host promises to ask for, which the renders below must not exceed.
    uint32_t max_frames;
};

TEST_P(ClapProcessing, ActivatesAtAnyRateAndLargestBlockAndRendersBlocksUpToIt)
{
    for (const Activation a : {Activation{8000, 1}, Activation{22050, 64}, Activation{44100, 512},
                               Activation{48000, 4096}, Activation{96000, 8192}, Activation{192000, 333},
                               Activation{48000, 100000}}) {
        SCOPED_TRACE(std::to_string(a.rate) + " Hz, blocks of up to " + std::to_string(a.max_frames));
        ASSERT_TRUE(host.activate(a.rate, a.max_frames));
        Channels out(2);
        ClapEventList note;
        note.note(CLAP_EVENT_NOTE_ON, 0, 0, 69, 1.0);
        // Sizes change from call to call but stay within the limit: 333 gives 333, 1, 167 and 333,
        // and a limit of 1 gives 1 each time.
        for (const uint32_t frames : {a.max_frames, 1u, a.max_frames / 2 + 1, a.max_frames}) {
            render(host, frames, 0, &note, out);
            // The note starts once, in the first block; the later blocks get an empty list.
            note.clear();
        }
        EXPECT_TRUE(all_written(out));
    }
    EXPECT_FALSE(host.plugin->activate(host.plugin, 0.0, 1, 512));
    EXPECT_FALSE(host.plugin->activate(host.plugin, NAN, 1, 512));
}

TEST_P(ClapProcessing, LifecycleCallsInAnyLegalOrderKeepItPlaying)
{
    const clap_plugin_t* plugin = host.plugin;
    ASSERT_TRUE(plugin->activate(plugin, 44100, 1, 256));
    plugin->deactivate(plugin);
    ASSERT_TRUE(plugin->activate(plugin, 48000, 32, 512));
    // Starts and stops processing three times within a single activation.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(plugin->start_processing(plugin));
        Channels out(2);
        ClapEventList note;
        note.note(CLAP_EVENT_NOTE_ON, 3, 0, 60, 0.5);
        render(host, 512, 0, &note, out);
        // No note-off was sent, so the reset arrives while the note is still on. The frames after
        // it must be finite; whether they are silent is not asked.
        plugin->reset(plugin);
        render(host, 100, 0, nullptr, out);
        plugin->stop_processing(plugin);
        EXPECT_TRUE(all_written(out));
    }
    plugin->on_main_thread(plugin);
    plugin->deactivate(plugin);
    // Left active and processing: destroy must still be safe.
    ASSERT_TRUE(host.activate(96000, 128));
}

TEST_P(ClapProcessing, TwoInstancesSideBySideEachSoundAsIfAlone)
{
    // Three instances of one file are alive at once, so state shared between them could show up as
    // a difference from `expected`.
    const auto alone = fresh(), playing = fresh(), quiet = fresh();
    const std::vector<PhraseEvent> phrase = {{0, PhraseEvent::note_on, 57}, {50, PhraseEvent::parameter, 7},
                                             {90, PhraseEvent::note_off, 57}};
    const Channels expected = whole(*alone, 256, phrase);
    Channels beside_quiet(2);
    for (int round = 0; round < 2; ++round) {
        const Channels played = whole(*playing, 256, round == 0 ? phrase : std::vector<PhraseEvent>{});
        Channels ignored(2);
        // Running the idle instance between the blocks of the playing one gives it the chance to
        // disturb that one.
        render(*quiet, 256, 0, nullptr, ignored);
        // `expected` holds one block, so only the first round is kept for the comparison.
        if (round == 0) beside_quiet = played;
    }
    EXPECT_EQ(beside_quiet, expected);
}

TEST_P(ClapProcessing, UnconnectedAndOddBuffersAreHandledAndExtraChannelsSilenced)
{
    const auto plugin = fresh();
    std::vector<float> a(128, NAN), b(128, NAN), c(128, NAN);
    std::vector<float> in(128, 0.25f);
    // The effect's right input is a null pointer, as for a channel the host has left unconnected.
    const std::vector<float*> inputs =
        GetParam().inputs ? std::vector<float*>{in.data(), nullptr} : std::vector<float*>{};
    // One channel connected, one not.
    EXPECT_EQ(plugin->process(128, inputs, {a.data(), nullptr}, nullptr), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE(all_written({a}));
    // A third channel the plug-in has no output for is silence.
    std::fill(a.begin(), a.end(), NAN);
    EXPECT_EQ(plugin->process(128, inputs, {a.data(), b.data(), c.data()}, nullptr), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE(all_written({a, b}));
    EXPECT_TRUE(silent({c}));
    // Fewer channels than outputs, and no output port at all.
    EXPECT_EQ(plugin->process(128, inputs, {a.data()}, nullptr), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(plugin->process(128, {}, {}, nullptr), CLAP_PROCESS_CONTINUE);
    // An input in place of an output, as hosts may run an effect.
    std::vector<float> shared(128, 0.25f);
    if (GetParam().inputs) {
        // Both inputs and the left output are one buffer, so each left sample written replaces the
        // input that the right channel would read there.
        EXPECT_EQ(plugin->process(128, {shared.data(), shared.data()}, {shared.data(), b.data()}, nullptr),
                  CLAP_PROCESS_CONTINUE);
    }
    EXPECT_TRUE(all_written({shared, b}));
}

TEST_P(ClapProcessing, EventsAreWalkedByTheirHeaderSizeAndOnlyTheCoreSpaceIsApplied)
{
    const clap_param_info_t moved = moved_parameter();
    // `plain` holds just the two events that should count. `odd` holds the same two among records
    // to be passed over, so both must sound alike.
    ClapEventList plain, odd;
    plain.note(CLAP_EVENT_NOTE_ON, 10, 0, 62, 0.9);
    plain.parameter(20, moved.id, moved.max_value);

    // A note of another event space, padded past its record.
    struct Padded {
        clap_event_note_t note;
        unsigned char padding[24];
    } foreign{};
    // Frame 5 in event space 7. The type number is that of a note-on, so a plug-in that looked at
    // the type alone would play key 70.
    foreign.note.header = {sizeof foreign, 5, 7, CLAP_EVENT_NOTE_ON, 0};
    foreign.note.key = 70;
    foreign.note.velocity = 1.0;
    odd.raw(foreign.note.header);
    // The same note in the core space, with the padding: its size, not the
    // record's, leads to the next event.
    Padded longer = foreign;
    longer.note.header = {sizeof longer, 10, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0};
    longer.note.channel = 0;
    longer.note.key = 62;
    longer.note.velocity = 0.9;
    odd.raw(longer.note.header);
    // A parameter event cut short of its value, and a header too short for itself.
    clap_event_param_value_t short_change{};
    // The size ends the record exactly where the value begins. The parameter id is a real one, so
    // only the size tells that the value is absent.
    short_change.header = {offsetof(clap_event_param_value_t, value), 15, CLAP_CORE_EVENT_SPACE_ID,
                           CLAP_EVENT_PARAM_VALUE, 0};
    short_change.param_id = moved.id;
    odd.raw(short_change.header);
    // Claims 8 bytes, though a CLAP event header alone takes 16.
    clap_event_header_t tiny{8, 16, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0};
    odd.raw(tiny);
    // Placed last so that it takes effect only if the walk gets past every odd record before it.
    odd.parameter(20, moved.id, moved.max_value);

    const auto one = fresh(), other = fresh();
    Channels expected(2), walked(2);
    render(*one, 256, 0, &plain, expected);
    render(*other, 256, 0, &odd, walked);
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(other->value(moved.id), moved.max_value);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Plugins, ClapProcessing, testing::ValuesIn(clap_plugin_cases()), ClapCaseName());

// Notes by key and channel, whatever their ids; -1 meaning any.
class ClapNotes : public testing::Test {
protected:
    void SetUp() override
    {
        for (ClapTestHost* plugin : {&one, &other}) {
            ASSERT_TRUE(plugin->loaded());
            ASSERT_TRUE(plugin->activate());
        }
    }
    // Events go into the first block only, so their frames must be below 256; the later blocks let
    // releases ring on into the comparison.
    static Channels play(ClapTestHost& plugin, const ClapEventList& events, int blocks)
    {
        Channels out(2);
        for (int b = 0; b < blocks; ++b) {
            std::vector<float> left(256), right(256);
            plugin.process(256, {}, {left.data(), right.data()}, b == 0 ? events.events() : nullptr);
            out[0].insert(out[0].end(), left.begin(), left.end());
            out[1].insert(out[1].end(), right.begin(), right.end());
        }
        return out;
    }
    // Two instances of the same file, one for each of the event lists being compared.
    ClapTestHost one{POLY_CLAP_PATH}, other{POLY_CLAP_PATH};
};

TEST_F(ClapNotes, NoteIdsAreNeverTakenForAnything)
{
    ClapEventList with_ids, without;
    with_ids.note(CLAP_EVENT_NOTE_ON, 0, 2, 60, 0.7, std::numeric_limits<int32_t>::max());
    with_ids.note(CLAP_EVENT_NOTE_ON, 9, 2, 67, 0.7, -12345);
    // The id 77 belongs to neither note-on, yet the note-off must still release key 60 on channel
    // 2.
    with_ids.note(CLAP_EVENT_NOTE_OFF, 100, 2, 60, 0.0, 77);
    without.note(CLAP_EVENT_NOTE_ON, 0, 2, 60, 0.7);
    without.note(CLAP_EVENT_NOTE_ON, 9, 2, 67, 0.7);
    without.note(CLAP_EVENT_NOTE_OFF, 100, 2, 60, 0.0);
    EXPECT_EQ(play(one, with_ids, 4), play(other, without, 4));
}

TEST_F(ClapNotes, ANoteOffForAnyChannelReleasesTheNoteOnEachChannel)
{
    ClapEventList any, each;
    for (ClapEventList* list : {&any, &each}) {
        list->note(CLAP_EVENT_NOTE_ON, 0, 3, 60, 0.7);
        list->note(CLAP_EVENT_NOTE_ON, 0, 5, 60, 0.7);
    }
    // Channel -1 stands for any, so this one event must do the work of the two note-offs in
    // `each`.
    any.note(CLAP_EVENT_NOTE_OFF, 64, -1, 60, 0.0);
    each.note(CLAP_EVENT_NOTE_OFF, 64, 3, 60, 0.0);
    each.note(CLAP_EVENT_NOTE_OFF, 64, 5, 60, 0.0);
    EXPECT_EQ(play(one, any, 8), play(other, each, 8));
}

TEST_F(ClapNotes, ANoteOffForAnyKeyIsAllNotesOffAndAChokeForAnyKeyAllSoundOff)
{
    struct Case {
        const char* name;
        uint16_t type;
        unsigned char controller;
    };
    // Controllers 123 and 120 are MIDI's All Notes Off and All Sound Off, the counterparts of a
    // note-off and a choke for any key.
    for (const Case c : {Case{"note-off", CLAP_EVENT_NOTE_OFF, 123}, Case{"choke", CLAP_EVENT_NOTE_CHOKE, 120}}) {
        SCOPED_TRACE(c.name);
        ClapEventList any_key, controller;
        for (ClapEventList* list : {&any_key, &controller}) {
            list->note(CLAP_EVENT_NOTE_ON, 0, 0, 60, 0.7);
            list->note(CLAP_EVENT_NOTE_ON, 0, 1, 64, 0.7);
        }
        any_key.note(c.type, 64, -1, -1, 0.0);
        // A MIDI controller message addresses one channel, so covering any channel takes sixteen,
        // with status bytes 0xB0 to 0xBF.
        for (unsigned char channel = 0; channel < 16; ++channel)
            controller.midi(64, static_cast<unsigned char>(0xB0 | channel), c.controller, 0);
        // Both are activated again for each case, so the pair comes to it through the same steps.
        ASSERT_TRUE(one.activate());
        ASSERT_TRUE(other.activate());
        EXPECT_EQ(play(one, any_key, 8), play(other, controller, 8));
    }
}

}  // namespace
