// The descriptor a new instance hands out, the services that shape it, the
// answers of an effect that overrides nothing, and the calls back to the host.
#include <cstring>
#include <ostream>
#include <string>

#include "effect_doubles.h"

namespace vst_test {
namespace {

using Base = RecordingHost;

TEST_F(Base, NewDescriptorCarriesMagicCountsAndEntryPoints) {
    PlainEffect effect(recordingHost, 3, 7);
    const AEffect* d = effect.getAeffect();

    EXPECT_EQ(d->magic, 0x56737450);  // 'VstP'
    EXPECT_EQ(std::memcmp(&d->magic, "PtsV", 4), 0) << "little-endian bytes of 'VstP'";
    // The entry points receive the descriptor, not the C++ object; this pointer is what leads them
    // back to the instance.
    EXPECT_EQ(d->object, &effect);
    EXPECT_NE(d->dispatcher, nullptr);
    EXPECT_NE(d->process, nullptr);
    EXPECT_NE(d->setParameter, nullptr);
    EXPECT_NE(d->getParameter, nullptr);
    EXPECT_NE(d->processReplacing, nullptr);
    EXPECT_EQ(d->numPrograms, 3);
    EXPECT_EQ(d->numParams, 7);
    // The constructor is given no channel counts, so one input and two outputs are what a new
    // instance starts with.
    EXPECT_EQ(d->numInputs, 1);
    EXPECT_EQ(d->numOutputs, 2);
    EXPECT_EQ(d->flags, 0);
    EXPECT_EQ(d->ioRatio, 1.0f);
    EXPECT_EQ(d->version, 1);
    EXPECT_EQ(d->initialDelay, 0);
    EXPECT_EQ(d->user, nullptr);
}

TEST_F(Base, NewInstanceStartsAt44100HzBlock1024Program0) {
    PlainEffect effect(recordingHost, 2, 1);
    EXPECT_EQ(effect.getSampleRate(), 44100.0f);
    EXPECT_EQ(effect.getBlockSize(), 1024);
    EXPECT_EQ(hostDispatch(effect.getAeffect(), effGetProgram), 0);
}

TEST_F(Base, CountsAndIdentifierServicesWriteTheDescriptor) {
    PlainEffect effect(recordingHost, 1, 1);
    effect.setNumInputs(0);
    effect.setNumOutputs(6);
    effect.setUniqueID(0x4b90bfe2);
    EXPECT_EQ(effect.getAeffect()->numInputs, 0);
    EXPECT_EQ(effect.getAeffect()->numOutputs, 6);
    EXPECT_EQ(effect.getAeffect()->uniqueID, 0x4b90bfe2);
}

// One flag service and the bit it owns. A plain function pointer is enough because the lambdas in
// the table capture nothing and convert to it.
struct FlagCase {
    const char* name;
    void (*set)(PlainEffect&, bool);
    VstInt32 bit;  // published bit value
};

// GoogleTest prints parameters with this, so a failing case shows its name.
std::ostream& operator<<(std::ostream& os, const FlagCase& c) { return os << c.name; }

// The fixture base already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class FlagService : public RecordingHost, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FlagService, SetsAndClearsOnlyItsOwnBit) {
    const FlagCase& c = GetParam();
    PlainEffect effect(recordingHost, 1, 1);
    // A reference into the live descriptor, so each check below reads what the service has just
    // written.
    VstInt32& flags = effect.getAeffect()->flags;
    flags = 0x40000000;  // an unrelated bit that must survive

    c.set(effect, true);
    EXPECT_EQ(flags, 0x40000000 | c.bit);
    // Setting twice tells an OR from a toggle or an addition: with bit 1 << 4 the value stays
    // 0x40000010, where a toggle would give 0x40000000 and an addition 0x40000020.
    c.set(effect, true);
    EXPECT_EQ(flags, 0x40000000 | c.bit);
    c.set(effect, false);
    EXPECT_EQ(flags, 0x40000000);
}

INSTANTIATE_TEST_SUITE_P(
    Services, FlagService,
    ::testing::Values(
        FlagCase{"canProcessReplacing", [](PlainEffect& e, bool s) { e.canProcessReplacing(s); },
                 1 << 4},
        FlagCase{"programsAreChunks", [](PlainEffect& e, bool s) { e.programsAreChunks(s); },
                 1 << 5},
        FlagCase{"isSynth", [](PlainEffect& e, bool s) { e.isSynth(s); }, 1 << 8}),
    CaseName());

// Answers of an effect that overrides nothing; opcodes as published numbers.
struct DefaultCase {
    const char* name;
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    VstIntPtr answer;
};

std::ostream& operator<<(std::ostream& os, const DefaultCase& c) { return os << c.name; }

class DefaultAnswer : public RecordingHost, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultAnswer, IsTheBaseDefault) {
    const DefaultCase& c = GetParam();
    PlainEffect effect(recordingHost, 1, 4);
    // A real buffer is passed because several of these opcodes answer 0 for a null pointer without
    // asking the effect; with it, their 0 comes from the default itself. The size and alignment
    // leave room for a record as well as for text.
    alignas(16) char buffer[256] = "untouched";
    EXPECT_EQ(hostDispatch(effect.getAeffect(), c.opcode, c.index, c.value, buffer), c.answer);
}

// Two rows expect something other than 0: a parameter can be automated by default, and the
// interface version is 2400. An opcode that nothing handles answers 0 too, and this has to hold
// for numbers outside the known range such as 80, 100000 and -1.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, DefaultAnswer,
    ::testing::Values(
        DefaultCase{"effOpen", 0, 0, 0, 0}, DefaultCase{"effGetProgram", 3, 0, 0, 0},
        DefaultCase{"effGetChunk", 23, 0, 0, 0}, DefaultCase{"effSetChunk", 24, 0, 16, 0},
        DefaultCase{"effProcessEvents", 25, 0, 0, 0},
        DefaultCase{"effCanBeAutomated", 26, 2, 0, 1},
        DefaultCase{"effString2Parameter", 27, 0, 0, 0},
        DefaultCase{"effGetProgramNameIndexed", 29, 0, 0, 0},
        DefaultCase{"effGetInputProperties", 33, 0, 0, 0},
        DefaultCase{"effGetOutputProperties", 34, 0, 0, 0},
        DefaultCase{"effGetPlugCategory", 35, 0, 0, 0},
        DefaultCase{"effGetEffectName", 45, 0, 0, 0},
        DefaultCase{"effGetVendorString", 47, 0, 0, 0},
        DefaultCase{"effGetProductString", 48, 0, 0, 0},
        DefaultCase{"effGetVendorVersion", 49, 0, 0, 0}, DefaultCase{"effCanDo", 51, 0, 0, 0},
        DefaultCase{"effGetTailSize", 52, 0, 0, 0},
        DefaultCase{"effGetParameterProperties", 56, 0, 0, 0},
        DefaultCase{"effGetVstVersion", 58, 0, 0, 2400},
        DefaultCase{"effBeginSetProgram", 67, 0, 0, 0},
        DefaultCase{"effEndSetProgram", 68, 0, 0, 0}, DefaultCase{"effStartProcess", 71, 0, 0, 0},
        DefaultCase{"effStopProcess", 72, 0, 0, 0},
        DefaultCase{"effGetNumMidiInputChannels", 78, 0, 0, 0},
        DefaultCase{"effGetNumMidiOutputChannels", 79, 0, 0, 0},
        // No editor.
        DefaultCase{"effEditGetRect", 13, 0, 0, 0}, DefaultCase{"effEditOpen", 14, 0, 0, 0},
        DefaultCase{"effEditClose", 15, 0, 0, 0}, DefaultCase{"effEditDraw", 16, 0, 0, 0},
        DefaultCase{"effEditMouse", 17, 0, 0, 0}, DefaultCase{"effEditKey", 18, 0, 0, 0},
        DefaultCase{"effEditIdle", 19, 0, 0, 0}, DefaultCase{"effEditTop", 20, 0, 0, 0},
        DefaultCase{"effEditSleep", 21, 0, 0, 0}, DefaultCase{"effIdentify", 22, 0, 0, 0},
        DefaultCase{"effEditKeyDown", 59, 0, 0, 0}, DefaultCase{"effEditKeyUp", 60, 0, 0, 0},
        // Not handled at all.
        DefaultCase{"effGetVu", 9, 0, 0, 0}, DefaultCase{"effSetBypass", 44, 0, 1, 0},
        DefaultCase{"effSetProcessPrecision", 77, 0, 1, 0}, DefaultCase{"past79", 80, 0, 0, 0},
        DefaultCase{"large", 100000, 0, 0, 0}, DefaultCase{"negative", -1, 0, 0, 0}),
    CaseName());

TEST_F(Base, EditorIsNotAdvertised) {
    PlainEffect effect(recordingHost, 1, 1);
    // Bit 0 tells the host that the effect has its own editor. It stays clear, in line with the
    // editor opcodes in the table above, which answer 0.
    EXPECT_EQ(effect.getAeffect()->flags & 1, 0);
}

TEST_F(Base, PlugCategoryFollowsTheSynthFlag) {
    PlainEffect effect(recordingHost, 1, 1);
    AEffect* d = effect.getAeffect();
    effect.isSynth(true);
    // The default category follows the flag at the time of the request: 2, the synth category,
    // while it is set and 0 once it is cleared. A category fixed at construction would fail here,
    // as the flag is set afterwards.
    EXPECT_EQ(hostDispatch(d, effGetPlugCategory), 2);
    effect.isSynth(false);
    EXPECT_EQ(hostDispatch(d, effGetPlugCategory), 0);
}

struct TextCase {
    const char* name;
    VstInt32 opcode;
};

std::ostream& operator<<(std::ostream& os, const TextCase& c) { return os << c.name; }

class DefaultText : public RecordingHost, public ::testing::WithParamInterface<TextCase> {};

TEST_P(DefaultText, IsEmpty) {
    PlainEffect effect(recordingHost, 1, 4);
    // Starts non-empty, so the test passes only if the request itself writes a terminator.
    char buffer[64] = "untouched";
    hostDispatch(effect.getAeffect(), GetParam().opcode, 1, 0, buffer);
    EXPECT_STREQ(buffer, "");
}

INSTANTIATE_TEST_SUITE_P(Opcodes, DefaultText,
                         ::testing::Values(TextCase{"effGetProgramName", 5},
                                           TextCase{"effGetParamLabel", 6},
                                           TextCase{"effGetParamDisplay", 7},
                                           TextCase{"effGetParamName", 8}),
                         CaseName());

TEST_F(Base, DefaultSettersStoreWhatTheHostSends) {
    PlainEffect effect(recordingHost, 4, 1);
    AEffect* d = effect.getAeffect();
    // The rate travels in the float argument, while block size and program number travel in value.
    hostDispatch(d, effSetSampleRate, 0, 0, nullptr, 96000.0f);
    hostDispatch(d, effSetBlockSize, 0, 256);
    // 3 is the highest number that a count of 4 allows; the dispatcher does not pass on a higher
    // one.
    hostDispatch(d, effSetProgram, 0, 3);
    EXPECT_EQ(effect.getSampleRate(), 96000.0f);
    EXPECT_EQ(effect.getBlockSize(), 256);
    EXPECT_EQ(hostDispatch(d, effGetProgram), 3);
    EXPECT_EQ(d->getParameter(d, 0), 0.0f);
}

TEST_F(Base, UpdateDisplaySendsOpcode42AndAnswersTheHost) {
    PlainEffect effect(recordingHost, 1, 1);
    // This is what the recording host returns to the effect. updateDisplay has to turn it into a
    // bool, so both 1 and 0 are tried.
    hostAnswer() = 1;
    EXPECT_TRUE(effect.updateDisplay());
    hostAnswer() = 0;
    EXPECT_FALSE(effect.updateDisplay());

    ASSERT_EQ(hostCalls().size(), 2u);
    const HostCall& call = hostCalls()[0];
    // The host must be handed the descriptor, which is how it knows the instance, and not the
    // address of the C++ object.
    EXPECT_EQ(call.effect, effect.getAeffect());
    EXPECT_EQ(call.opcode, 42);
    EXPECT_EQ(call.index, 0);
    EXPECT_EQ(call.value, 0);
    EXPECT_EQ(call.ptr, nullptr);
    EXPECT_EQ(call.opt, 0.0f);
}

TEST_F(Base, MasterVersionSendsOpcode1) {
    PlainEffect effect(recordingHost, 1, 1);
    hostAnswer() = 2400;
    EXPECT_EQ(effect.getMasterVersion(), 2400);
    ASSERT_EQ(hostCalls().size(), 1u);
    EXPECT_EQ(hostCalls()[0].opcode, 1);
    EXPECT_EQ(hostCalls()[0].effect, effect.getAeffect());
}

// Hosts of the first interface generation answer 0.
TEST_F(Base, MasterVersionOfASilentHostIsOne) {
    PlainEffect effect(recordingHost, 1, 1);
    hostAnswer() = 0;
    // 0 is replaced by 1, so a host that does not know the request looks the same as one of
    // version 1.
    EXPECT_EQ(effect.getMasterVersion(), 1);
}

// The base itself never calls the host: only updateDisplay and
// getMasterVersion do.
TEST_F(Base, ConstructionAndRequestsMakeNoHostCall) {
    // Created with new because effClose below deletes the instance; neither effect nor d may be
    // used after that request.
    auto* effect = new PlainEffect(recordingHost, 2, 2);
    AEffect* d = effect->getAeffect();
    char text[64];
    hostDispatch(d, effOpen);
    hostDispatch(d, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    hostDispatch(d, effMainsChanged, 0, 1);
    hostDispatch(d, effGetParamName, 0, 0, text);
    d->setParameter(d, 0, 0.5f);
    hostDispatch(d, effMainsChanged, 0, 0);
    hostDispatch(d, effClose);
    EXPECT_TRUE(hostCalls().empty());
}

// With a null callback, updateDisplay has to answer false and getMasterVersion 1, the same as for
// a host that answers 0, instead of calling through the null pointer. No recording host is
// involved, hence TEST and not TEST_F.
TEST(NoHost, EveryServiceAndRequestIsSafe) {
    auto* effect = new PlainEffect(nullptr, 1, 2);
    AEffect* d = effect->getAeffect();
    effect->setNumInputs(0);
    effect->canProcessReplacing(true);
    effect->isSynth(true);
    EXPECT_FALSE(effect->updateDisplay());
    EXPECT_EQ(effect->getMasterVersion(), 1);
    EXPECT_EQ(hostDispatch(d, effGetVstVersion), 2400);
    hostDispatch(d, effMainsChanged, 0, 1);
    // Has to come last: it deletes the instance that d belongs to.
    EXPECT_EQ(hostDispatch(d, effClose), 0);
}

}  // namespace
}  // namespace vst_test
