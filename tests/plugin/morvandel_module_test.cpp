/*
 * Loads the built VST module through PluginHost and checks its answers to a host: descriptor,
 * parameters, queries, events, chunks and rendering. Fixture tests start from a newly loaded
 * instance, while the entry tests call the exported functions themselves. Where sound or stored
 * state has to be judged, a second instance often serves as the reference, so few expected samples
 * are written down. The host version and the list of host calls are static in PluginHost, shared
 * by all instances, so a test that changes or reads them must restore or clear them first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "plugin_host.h"

namespace {

const char* const module = ORVEK_MODULE_PATH;

// A failed load stops the test in SetUp, before its body can use a null effect. Clearing the call
// list leaves out whatever was recorded while loading.
struct Morvandel : ::testing::Test {
    PluginHost host{module};
    void SetUp() override
    {
        ASSERT_NE(host.effect, nullptr);
        PluginHost::host_calls().clear();
    }
};

TEST(MorvandelEntry, HostAnsweringVersionZeroGetsNothing)
{
    // This static value outlives the test, so it is put back to 2400 at the end. The checks
    // between are EXPECT, not ASSERT, so that a failure still reaches that line.
    PluginHost::host_version = 0;
    EXPECT_EQ(PluginHost::entry(module)(PluginHost::callback), nullptr);
    EXPECT_EQ(PluginHost::entry(module)(nullptr), nullptr);
    PluginHost::host_version = 2400;
}

TEST(MorvandelEntry, MainIsTheSameEntry)
{
    auto legacy = PluginHost::entry(module, "main");
    ASSERT_NE(legacy, nullptr);
    AEffect* effect = legacy(PluginHost::callback);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, kEffectMagic);
    // This instance was made by calling the entry directly, with no PluginHost owning it, so it is
    // closed by hand.
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST_F(Morvandel, DescriptorStatesChannelsFlagsAndIdentity)
{
    const AEffect& e = *host.effect;
    EXPECT_EQ(e.magic, kEffectMagic);
    EXPECT_EQ(e.numInputs, 0);
    EXPECT_EQ(e.numOutputs, 2);
    EXPECT_EQ(e.numParams, 16);
    EXPECT_EQ(e.numPrograms, 1);
    EXPECT_TRUE(e.flags & effFlagsCanReplacing);
    EXPECT_TRUE(e.flags & effFlagsProgramChunks);
    // The module accepts MIDI and has no audio inputs, yet it does not declare itself a synth; the
    // plug-in category below is 0 to match.
    EXPECT_FALSE(e.flags & effFlagsIsSynth);
    EXPECT_FALSE(e.flags & effFlagsHasEditor);
    EXPECT_EQ(e.uniqueID, 0x5a3379e3);  // MurmurHash2 of "Morvandel_42qx", seed 4711, 31 bits
    EXPECT_EQ(host.dispatch(effGetPlugCategory), 0);
    EXPECT_EQ(host.dispatch(effGetVstVersion), 2400);
}

TEST_F(Morvandel, ParametersNamesLabelsAndDisplays)
{
    // A row's position is the parameter index that the other tests use as a bare number: 2 is
    // "Gain", 12 "freq", 13 "gate". The displays are the defaults of an untouched instance.
    const struct {
        const char* name;
        const char* display;
    } expected[] = {{"Ctrl Value IN (Ctrl 1)", "60"},
                    {"FreqNotch", "1000"},
                    {"Gain", "0.17"},
                    {"Harhdness", "0.5"},
                    {"High Pass Freq", "0.135"},
                    {"High Pass Keyboard Tracking", "0.09"},
                    {"High Pass Q", "4.88"},
                    {"Low Pass Freq", "0.49"},
                    {"Low Pass Keyboard Tracking", "0.09"},
                    {"Low Pass Q", "5.61"},
                    {"Q", "2"},
                    {"Torque", "0.333"},
                    {"freq", "200"},
                    {"gate", "0"},
                    {"index", "36.46"},
                    {"ratio", "1.03"}};
    for (int p = 0; p < 16; ++p) {
        EXPECT_EQ(host.name(p), expected[p].name);
        EXPECT_EQ(host.display(p), expected[p].display) << expected[p].name;
        EXPECT_EQ(host.label(p), p == 2 ? "lin" : "") << expected[p].name;
    }
}

TEST_F(Morvandel, NormalisedValuesQuantiseToTheControlsSteps)
{
    // The normalised value is spread over the control's range, then rounded to its step, and
    // read_back is the rounded result. For index 0, 0.5 * 127 = 63.5 becomes 64, so the host reads
    // back 64/127, about 0.504, not the 0.5 it set.
    const struct {
        int index;
        float normalised;
        const char* display;
        float read_back;
    } cases[] = {
        {2, 0.5f, "4", 0.5f},             // "Gain" 0 .. 8, step 0.01
        {0, 0.5f, "64", 64.0f / 127},     // 63.5 rounds away from zero
        {0, 1.0f, "127", 1.0f},
        {13, 0.49f, "0", 0.0f},           // "gate", a button
        {13, 0.5f, "1", 1.0f},
        {2, 0.0004f, "0", 0.0f},          // within half a step of 0
        {1, 0.0f, "100", 0.0f},           // "FreqNotch" at its minimum
        {12, 1.0f, "2000", 1.0f},
    };
    for (const auto& c : cases) {
        host.set(c.index, c.normalised);
        EXPECT_EQ(host.display(c.index), c.display) << c.index << " at " << c.normalised;
        EXPECT_FLOAT_EQ(host.get(c.index), c.read_back) << c.index << " at " << c.normalised;
    }
}

TEST_F(Morvandel, TypedValuesAreQuantisedAndClamped)
{
    EXPECT_TRUE(host.type_in(1, "2000"));
    EXPECT_EQ(host.display(1), "1000");
    EXPECT_TRUE(host.type_in(12, "440.004"));
    EXPECT_EQ(host.display(12), "440");
    // Zero lies below this control's minimum. The text is still accepted, and the value is raised
    // to 0.125 instead of being refused.
    EXPECT_TRUE(host.type_in(11, "0"));
    EXPECT_EQ(host.display(11), "0.125");
    EXPECT_TRUE(host.dispatch(effString2Parameter, 12, 0, nullptr));  // asks only
    EXPECT_EQ(host.display(12), "440");
}

TEST_F(Morvandel, NonFiniteValuesNeverReachTheControls)
{
    host.set(2, std::numeric_limits<float>::quiet_NaN());
    host.set(2, std::numeric_limits<float>::infinity());
    EXPECT_EQ(host.display(2), "0.17");
    EXPECT_FALSE(host.type_in(2, "nan"));
    EXPECT_FALSE(host.type_in(2, "inf"));
    // Well-formed number text, but too large for a double, so it must be refused just like "inf".
    EXPECT_FALSE(host.type_in(2, "1e999"));
    EXPECT_EQ(host.display(2), "0.17");

    std::vector<unsigned char> bytes = host.chunk();
    const float nan = std::numeric_limits<float>::quiet_NaN(), four = 4.0f;
    // The chunk holds one 4-byte float per parameter in index order, so parameter p starts at byte
    // p * 4. The bad value is dropped on its own: parameter 3, stored right after it, still takes
    // its 4.
    std::memcpy(&bytes[2 * 4], &nan, 4);
    std::memcpy(&bytes[3 * 4], &four, 4);
    host.set_chunk(bytes);
    EXPECT_EQ(host.display(2), "0.17");
    EXPECT_EQ(host.display(3), "4");
}

TEST_F(Morvandel, IndicesThatAreNoParameterAnswerNothing)
{
    for (int index : {-1, 16, 17, 1000}) {
        EXPECT_EQ(host.name(index), "") << index;
        EXPECT_EQ(host.label(index), "") << index;
        EXPECT_EQ(host.display(index), "") << index;
        EXPECT_EQ(host.get(index), 0.0f) << index;
        EXPECT_FALSE(host.type_in(index, "1")) << index;
        host.set(index, 0.5f);
    }
    // Setting an index outside 0 to 15 must not grow the stored state: 16 floats of 4 bytes stay
    // 64 bytes.
    EXPECT_EQ(host.chunk().size(), 64u);
}

TEST_F(Morvandel, QueriesNamesPinsAndCapabilities)
{
    EXPECT_EQ(host.text(effGetEffectName), "Morvandel_42qx");
    EXPECT_EQ(host.text(effGetVendorString), "Morvandel_42qx developers");
    EXPECT_EQ(host.text(effGetProductString), "");
    EXPECT_EQ(host.dispatch(effGetVendorVersion), 0);  // "0.0.1" reads as 0.0
    EXPECT_EQ(host.dispatch(effGetNumMidiInputChannels), 16);
    EXPECT_EQ(host.dispatch(effGetNumMidiOutputChannels), 0);

    // The match is case-sensitive, as "ReceiveVstEvents" shows, and an ability the module does not
    // know gets -1, a plain no, rather than 0.
    const struct {
        const char* ability;
        VstIntPtr answer;
    } abilities[] = {{"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1}, {"receiveVstSysexEvent", 1},
                     {"sendVstMidiEvent", -1}, {"ReceiveVstEvents", -1}, {"", -1}};
    for (const auto& a : abilities)
        EXPECT_EQ(host.dispatch(effCanDo, 0, 0, const_cast<char*>(a.ability)), a.answer) << a.ability;

    for (int index : {0, 1}) {
        VstPinProperties pin{};
        ASSERT_EQ(host.dispatch(effGetOutputProperties, index, 0, &pin), 1);
        EXPECT_STREQ(pin.label, ("Morvandel_42qx output #" + std::to_string(index)).c_str());
        EXPECT_STREQ(pin.shortLabel, ("Out" + std::to_string(index)).c_str());
        EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    }
    VstPinProperties untouched{};
    // A marker value: a refused pin query, here output 2 of two and an input that does not exist,
    // must leave the caller's flags alone.
    untouched.flags = 77;
    EXPECT_EQ(host.dispatch(effGetOutputProperties, 2, 0, &untouched), 0);
    EXPECT_EQ(host.dispatch(effGetInputProperties, 0, 0, &untouched), 0);
    EXPECT_EQ(untouched.flags, 77);
}

TEST_F(Morvandel, SilentUntilResumedThenPlaysTheGate)
{
    std::vector<float> left, right;
    host.set(13, 1.0f);
    host.render(left, right, 256);
    // The gate is already on, so this silence comes from the missing resume and not from the
    // settings.
    for (float sample : left) ASSERT_EQ(sample, 0.0f);

    host.resume();
    float peak = 0.0f;
    bool channels_differ = false;
    for (int block = 0; block < 40; ++block) {
        host.render(left, right, 512);
        for (size_t i = 0; i < left.size(); ++i) {
            ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
            peak = std::max(peak, std::fabs(left[i]));
            channels_differ |= left[i] != right[i];
        }
    }
    EXPECT_GT(peak, 0.01f);
    EXPECT_TRUE(channels_differ);
}

TEST_F(Morvandel, UnknownEventTypeIsReportedAndLaterEventsStillHandled)
{
    host.resume();
    VstEventList events;
    events.other(5);
    // Status 0xB3 is a controller message on the fourth channel. It follows the unknown event, so
    // its effect on the sound proves that the list was read to the end.
    events.midi(0xB3, 1, 0);

    std::vector<float> reference_left, reference_right, left, right;
    PluginHost reference(module);
    reference.resume();
    reference.set(13, 1.0f);
    host.set(13, 1.0f);

    ::testing::internal::CaptureStderr();
    // Both instances have the gate on by now, and only this one receives the events, so any
    // difference in the render comes from them.
    host.send(events);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Morvandel_42qx: unknown event type 5\n");

    // Controller 1 at 0 silences the filters' input; the host's value stays.
    host.render(left, right, 4096);
    reference.render(reference_left, reference_right, 4096);
    EXPECT_NE(left, reference_left);
    EXPECT_EQ(host.display(0), "60");
    EXPECT_FLOAT_EQ(host.get(0), 60.0f / 127);
}

TEST_F(Morvandel, SysexWithoutVoicesChangesNothingAndPrintsNothing)
{
    // A complete scale tuning message: 8 header bytes, 12 semitone bytes and the closing 0xF7. The
    // chunk is compared before and after to show that no stored value moved.
    std::vector<unsigned char> tuning = {0xF0, 0x7F, 0x00, 0x08, 0x08, 0x7F, 0x7F, 0x7F};
    tuning.insert(tuning.end(), 12, 0x50);
    tuning.push_back(0xF7);
    VstEventList events;
    events.sysex(tuning);
    const std::vector<unsigned char> before = host.chunk();
    ::testing::internal::CaptureStderr();
    host.send(events);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(host.chunk(), before);
}

TEST_F(Morvandel, NullAndEmptyEventListsAndNegativeFramesAreIgnored)
{
    host.resume();
    EXPECT_EQ(host.dispatch(effProcessEvents, 0, 0, nullptr), 0);  // null pointer never reaches the plug-in
    VstEvents none{};
    // A negative count must be taken as an empty list. The call still answers 1, unlike the null
    // pointer above, which answers 0.
    none.numEvents = -4;
    EXPECT_EQ(host.dispatch(effProcessEvents, 0, 0, &none), 1);
    float sentinel = 7.0f;
    // Both channels point at the same float, so a single frame written to either one would
    // overwrite the 7. The null inputs are allowed because the module has none.
    float* outputs[2] = {&sentinel, &sentinel};
    host.effect->processReplacing(host.effect, nullptr, outputs, -16);
    EXPECT_EQ(sentinel, 7.0f);
}

TEST_F(Morvandel, SuspendAndResumeKeepTheHostsValues)
{
    PluginHost fresh(module);
    for (PluginHost* h : {&host, &fresh}) {
        h->set(2, 0.5f);
        h->set(13, 1.0f);
        h->type_in(12, "330");
    }
    std::vector<float> left, right, fresh_left, fresh_right;
    host.resume();
    host.render(left, right, 3000);
    // Suspend and resume must restart the sound without touching the settings. After 3000 frames
    // of playing, the next 1024 have to equal the first 1024 of an instance that never played;
    // leftover filter or oscillator state would break the match.
    host.suspend();
    host.resume();
    host.render(left, right, 1024);
    fresh.resume();
    fresh.render(fresh_left, fresh_right, 1024);
    EXPECT_EQ(left, fresh_left);
    EXPECT_EQ(right, fresh_right);
}

TEST_F(Morvandel, ChunkRoundTripsAndRejectsWrongSizes)
{
    std::vector<unsigned char> initial = host.chunk();
    ASSERT_EQ(initial.size(), 64u);
    float first;
    std::memcpy(&first, initial.data(), 4);
    // Chunks store values in the control's own units: 60 here, not the normalised 60/127 that the
    // host reads.
    EXPECT_EQ(first, 60.0f);

    host.set(2, 0.5f);
    host.set(12, 1.0f);
    const std::vector<unsigned char> changed = host.chunk();

    PluginHost other(module);
    EXPECT_EQ(other.set_chunk(changed), 0);
    EXPECT_EQ(other.chunk(), changed);
    EXPECT_EQ(other.display(2), "4");

    for (size_t size : {60u, 68u, 0u}) {
        // Built from the initial values, which differ from the changed ones, so even a partly
        // applied chunk would show. The sizes are one float short, one float over, and empty.
        std::vector<unsigned char> wrong = initial;
        wrong.resize(size);
        other.set_chunk(wrong);
        EXPECT_EQ(other.chunk(), changed) << size;
    }
    // The return value is 0 here as it was for the accepted chunk, so only comparing the state
    // tells whether data was taken.
    EXPECT_EQ(other.dispatch(effSetChunk, 0, 64, nullptr), 0);
    EXPECT_EQ(other.chunk(), changed);
}

TEST_F(Morvandel, ChunkValuesOutOfRangeAreKept)
{
    std::vector<unsigned char> bytes = host.chunk();
    // Unlike typed values, chunk values are not limited to the range. Gain ends at 8 but keeps and
    // displays 12, while the normalised reading is held within 0 to 1.
    const float above = 12.0f, below = -3.0f;
    std::memcpy(&bytes[2 * 4], &above, 4);
    std::memcpy(&bytes[1 * 4], &below, 4);
    host.set_chunk(bytes);
    EXPECT_EQ(host.display(2), "12");
    EXPECT_EQ(host.get(2), 1.0f);
    EXPECT_EQ(host.display(1), "-3");
    EXPECT_EQ(host.get(1), 0.0f);
}

TEST_F(Morvandel, ProgramZeroRestoresTheCapturedStateAndRefreshesTheHost)
{
    host.set(2, 0.5f);
    // Reading the chunk is also what captures the state for program 0: the later changes to
    // parameters 2 and 14 are undone by selecting the program, back to a gain of 4 and not to the
    // default 0.17.
    const std::vector<unsigned char> captured = host.chunk();
    host.set(2, 1.0f);
    host.set(14, 0.0f);
    // Cleared here so that the list below holds just the calls made by selecting the program,
    // which must be exactly one display update.
    PluginHost::host_calls().clear();
    host.dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(host.chunk(), captured);
    EXPECT_EQ(host.display(2), "4");
    EXPECT_EQ(PluginHost::host_calls(), std::vector<VstInt32>{audioMasterUpdateDisplay});
    EXPECT_EQ(host.dispatch(effGetProgram), 0);
}

TEST_F(Morvandel, TheSingleProgramIsDefault)
{
    EXPECT_EQ(host.text(effGetProgramName), "Default");
    char name[64];
    EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, 0, -1, name), 1);
    EXPECT_STREQ(name, "Default");
    EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, 1, 0, name), 0);

    char long_name[] = "A thirty character long name!!";
    host.dispatch(effSetProgramName, 0, 0, long_name);
    // Program names are cut to 24 characters. This one has 30, so "name!!" is lost and the space
    // after "long" is the last character kept.
    EXPECT_EQ(host.text(effGetProgramName), std::string(long_name, 24));
}

}  // namespace
