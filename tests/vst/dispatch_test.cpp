// Host requests reach the right override with the right arguments. Opcode
// numbers are written as the published numbers, not through the enum, so a
// wrong enumerator fails here.
#include <functional>
#include <ostream>

#include "effect_doubles.h"

namespace vst_test {
namespace {

using ::testing::_;
using ::testing::Return;
using ::testing::StrictMock;

using Mock = StrictMock<MockEffect>;

// One host request and the override it must reach. index, value and opt go to the dispatcher as
// they stand; expect states which of them the override receives and in what form.
struct DispatchCase {
    const char* name;
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
    // Sets the one expectation; ptr is the buffer the host passes.
    std::function<void(Mock&, void* ptr)> expect;
    // What the dispatcher returns: 0 where the row sets no return value on the mock, otherwise the
    // mock's own answer, with a bool as 0 or 1.
    VstIntPtr answer;
};

std::ostream& operator<<(std::ostream& os, const DispatchCase& c) { return os << c.name; }

char* asText(void* ptr) { return static_cast<char*>(ptr); }

// The numbers are chosen so that a mix-up shows: opcodes 6, 7 and 8 use the indices 5, 6 and 7,
// one less than the opcode. effMainsChanged has a row with value 2 because any non-zero value
// means on, not just 1.
const DispatchCase kDispatchCases[] = {
    {"effOpen", 0, 0, 0, 0.0f, [](Mock& m, void*) { EXPECT_CALL(m, open()); }, 0},
    {"effSetProgram", 2, 0, 3, 0.0f, [](Mock& m, void*) { EXPECT_CALL(m, setProgram(3)); }, 0},
    {"effGetProgram", 3, 0, 0, 0.0f,
     [](Mock& m, void*) { EXPECT_CALL(m, getProgram()).WillOnce(Return(2)); }, 2},
    {"effSetProgramName", 4, 0, 0, 0.0f,
     [](Mock& m, void* p) { EXPECT_CALL(m, setProgramName(asText(p))); }, 0},
    {"effGetProgramName", 5, 0, 0, 0.0f,
     [](Mock& m, void* p) { EXPECT_CALL(m, getProgramName(asText(p))); }, 0},
    {"effGetParamLabel", 6, 5, 0, 0.0f,
     [](Mock& m, void* p) { EXPECT_CALL(m, getParameterLabel(5, asText(p))); }, 0},
    {"effGetParamDisplay", 7, 6, 0, 0.0f,
     [](Mock& m, void* p) { EXPECT_CALL(m, getParameterDisplay(6, asText(p))); }, 0},
    {"effGetParamName", 8, 7, 0, 0.0f,
     [](Mock& m, void* p) { EXPECT_CALL(m, getParameterName(7, asText(p))); }, 0},
    {"effSetSampleRate", 10, 0, 0, 48000.0f,
     [](Mock& m, void*) { EXPECT_CALL(m, setSampleRate(48000.0f)); }, 0},
    {"effSetBlockSize", 11, 0, 512, 0.0f,
     [](Mock& m, void*) { EXPECT_CALL(m, setBlockSize(512)); }, 0},
    {"effMainsChangedOff", 12, 0, 0, 0.0f, [](Mock& m, void*) { EXPECT_CALL(m, suspend()); }, 0},
    {"effMainsChangedOn", 12, 0, 1, 0.0f, [](Mock& m, void*) { EXPECT_CALL(m, resume()); }, 0},
    {"effMainsChangedAnyNonZero", 12, 0, 2, 0.0f, [](Mock& m, void*) { EXPECT_CALL(m, resume()); },
     0},
    {"effGetChunkPreset", 23, 1, 0, 0.0f,
     [](Mock& m, void* p) {
         // A non-zero index asks for the preset instead of the whole bank. The host's buffer is
         // the place where the effect stores its data pointer, and the answer is the size in
         // bytes, 64 here.
         EXPECT_CALL(m, getChunk(static_cast<void**>(p), true)).WillOnce(Return(64));
     },
     64},
    {"effGetChunkBank", 23, 0, 0, 0.0f,
     [](Mock& m, void* p) {
         EXPECT_CALL(m, getChunk(static_cast<void**>(p), false)).WillOnce(Return(12));
     },
     12},
    {"effSetChunk", 24, 0, 64, 0.0f,
     [](Mock& m, void* p) { EXPECT_CALL(m, setChunk(p, 64, false)).WillOnce(Return(0)); }, 0},
    {"effSetChunkPreset", 24, 1, 20, 0.0f,
     [](Mock& m, void* p) { EXPECT_CALL(m, setChunk(p, 20, true)).WillOnce(Return(1)); }, 1},
    {"effProcessEvents", 25, 0, 0, 0.0f,
     [](Mock& m, void* p) {
         EXPECT_CALL(m, processEvents(static_cast<VstEvents*>(p))).WillOnce(Return(1));
     },
     1},
    {"effCanBeAutomated", 26, 3, 0, 0.0f,
     [](Mock& m, void*) { EXPECT_CALL(m, canParameterBeAutomated(3)).WillOnce(Return(false)); },
     0},
    {"effString2Parameter", 27, 2, 0, 0.0f,
     [](Mock& m, void* p) {
         EXPECT_CALL(m, string2parameter(2, asText(p))).WillOnce(Return(true));
     },
     1},
    // index is the program, value the category.
    {"effGetProgramNameIndexed", 29, 1, 5, 0.0f,
     [](Mock& m, void* p) {
         // The override takes the category first, so the two numbers swap places: value 5 arrives
         // first and index 1 second. As they differ, a missed swap fails.
         EXPECT_CALL(m, getProgramNameIndexed(5, 1, asText(p))).WillOnce(Return(true));
     },
     1},
    {"effGetInputProperties", 33, 1, 0, 0.0f,
     [](Mock& m, void* p) {
         EXPECT_CALL(m, getInputProperties(1, static_cast<VstPinProperties*>(p)))
             .WillOnce(Return(true));
     },
     1},
    {"effGetOutputProperties", 34, 0, 0, 0.0f,
     [](Mock& m, void* p) {
         EXPECT_CALL(m, getOutputProperties(0, static_cast<VstPinProperties*>(p)))
             .WillOnce(Return(true));
     },
     1},
    {"effGetPlugCategory", 35, 0, 0, 0.0f,
     [](Mock& m, void*) { EXPECT_CALL(m, getPlugCategory()).WillOnce(Return(kPlugCategEffect)); },
     1},
    {"effGetEffectName", 45, 0, 0, 0.0f,
     [](Mock& m, void* p) { EXPECT_CALL(m, getEffectName(asText(p))).WillOnce(Return(true)); }, 1},
    {"effGetVendorString", 47, 0, 0, 0.0f,
     [](Mock& m, void* p) { EXPECT_CALL(m, getVendorString(asText(p))).WillOnce(Return(true)); },
     1},
    {"effGetProductString", 48, 0, 0, 0.0f,
     [](Mock& m, void* p) { EXPECT_CALL(m, getProductString(asText(p))).WillOnce(Return(true)); },
     1},
    {"effGetVendorVersion", 49, 0, 0, 0.0f,
     [](Mock& m, void*) { EXPECT_CALL(m, getVendorVersion()).WillOnce(Return(1250)); }, 1250},
    {"effCanDoNo", 51, 0, 0, 0.0f,
     [](Mock& m, void* p) { EXPECT_CALL(m, canDo(asText(p))).WillOnce(Return(-1)); }, -1},
    {"effCanDoYes", 51, 0, 0, 0.0f,
     [](Mock& m, void* p) { EXPECT_CALL(m, canDo(asText(p))).WillOnce(Return(1)); }, 1},
    {"effGetTailSize", 52, 0, 0, 0.0f,
     [](Mock& m, void*) { EXPECT_CALL(m, getTailSize()).WillOnce(Return(100)); }, 100},
    {"effGetParameterProperties", 56, 4, 0, 0.0f,
     [](Mock& m, void* p) {
         EXPECT_CALL(m, getParameterProperties(4, static_cast<VstParameterProperties*>(p)))
             .WillOnce(Return(true));
     },
     1},
    {"effGetVstVersion", 58, 0, 0, 0.0f,
     [](Mock& m, void*) { EXPECT_CALL(m, getVstVersion()).WillOnce(Return(2300)); }, 2300},
    {"effBeginSetProgram", 67, 0, 0, 0.0f,
     [](Mock& m, void*) { EXPECT_CALL(m, beginSetProgram()).WillOnce(Return(true)); }, 1},
    {"effEndSetProgram", 68, 0, 0, 0.0f,
     [](Mock& m, void*) { EXPECT_CALL(m, endSetProgram()).WillOnce(Return(true)); }, 1},
    {"effStartProcess", 71, 0, 0, 0.0f,
     [](Mock& m, void*) { EXPECT_CALL(m, startProcess()).WillOnce(Return(1)); }, 1},
    {"effStopProcess", 72, 0, 0, 0.0f,
     [](Mock& m, void*) { EXPECT_CALL(m, stopProcess()).WillOnce(Return(1)); }, 1},
    {"effGetNumMidiInputChannels", 78, 0, 0, 0.0f,
     [](Mock& m, void*) { EXPECT_CALL(m, getNumMidiInputChannels()).WillOnce(Return(16)); }, 16},
    {"effGetNumMidiOutputChannels", 79, 0, 0, 0.0f,
     [](Mock& m, void*) { EXPECT_CALL(m, getNumMidiOutputChannels()).WillOnce(Return(2)); }, 2},
};

// Each case gets its own fixture and so a fresh mock with no leftover expectations. Because the
// mock is strict, a request that also reaches a second override fails, not only one that misses
// the right one.
class Dispatch : public RecordingHost, public ::testing::WithParamInterface<DispatchCase> {
protected:
    Mock effect;
    // Big and aligned enough to stand for any record the host passes.
    alignas(16) unsigned char hostBuffer[256] = {};
};

// The expectation has to be set before the request is sent. A call that never comes is reported
// when the mock is destroyed with the fixture; a wrong or extra call is reported at once.
TEST_P(Dispatch, ReachesTheOverrideWithTheHostsArguments) {
    const DispatchCase& c = GetParam();
    // The expectation and the request get the same buffer, and pointers are compared by address:
    // the override must see the host's own memory, not a copy.
    c.expect(effect, hostBuffer);
    EXPECT_EQ(hostDispatch(effect.getAeffect(), c.opcode, c.index, c.value, hostBuffer, c.opt),
              c.answer);
}

INSTANTIATE_TEST_SUITE_P(Opcodes, Dispatch, ::testing::ValuesIn(kDispatchCases),
                         CaseName());

struct ProgramNumberCase {
    VstIntPtr program;
    bool reachesSetProgram;
};

std::ostream& operator<<(std::ostream& os, const ProgramNumberCase& c) {
    return os << "program " << c.program;
}

class SetProgramRange : public RecordingHost,
                        public ::testing::WithParamInterface<ProgramNumberCase> {
protected:
    Mock effect;  // MockEffect::kPrograms programs
};

TEST_P(SetProgramRange, OnlyNumbersBelowTheProgramCountReachSetProgram) {
    const auto [program, reaches] = GetParam();
    // A refused number must cause no call at all. The answer is 0 either way, so the host cannot
    // tell from it whether the program was changed.
    EXPECT_CALL(effect, setProgram(_)).Times(reaches ? 1 : 0);
    EXPECT_EQ(hostDispatch(effect.getAeffect(), 2, 0, program), 0);
}

// 3 and 4 sit on either side of the limit for four programs. -1 shows that an upper bound alone is
// not enough, since as a signed number it lies below the count.
INSTANTIATE_TEST_SUITE_P(Numbers, SetProgramRange,
                         ::testing::Values(ProgramNumberCase{0, true}, ProgramNumberCase{3, true},
                                           ProgramNumberCase{4, false},
                                           ProgramNumberCase{1000, false},
                                           ProgramNumberCase{-1, false}));

// Requests whose buffer is null must not reach an override that would write
// through it.
struct NullPointerCase {
    const char* name;
    VstInt32 opcode;
};

std::ostream& operator<<(std::ostream& os, const NullPointerCase& c) { return os << c.name; }

class NullHostPointer : public RecordingHost,
                        public ::testing::WithParamInterface<NullPointerCase> {
protected:
    Mock effect;  // strict: any call fails
};

TEST_P(NullHostPointer, AnswersZeroWithoutCallingTheOverride) {
    // The value 8 gives effSetChunk a non-zero size, so the null pointer alone is the reason for
    // turning it down.
    EXPECT_EQ(hostDispatch(effect.getAeffect(), GetParam().opcode, 0, 8, nullptr), 0);
}

// The overrides behind these opcodes take the host's pointer as text, data or a record.
// effString2Parameter, number 27, is absent because null has a meaning there; the next test covers
// it.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, NullHostPointer,
    ::testing::Values(NullPointerCase{"effSetProgramName", 4}, NullPointerCase{"effGetProgramName", 5},
                      NullPointerCase{"effGetParamLabel", 6}, NullPointerCase{"effGetParamDisplay", 7},
                      NullPointerCase{"effGetParamName", 8}, NullPointerCase{"effGetChunk", 23},
                      NullPointerCase{"effSetChunk", 24}, NullPointerCase{"effProcessEvents", 25},
                      NullPointerCase{"effGetProgramNameIndexed", 29},
                      NullPointerCase{"effGetInputProperties", 33},
                      NullPointerCase{"effGetOutputProperties", 34},
                      NullPointerCase{"effGetEffectName", 45},
                      NullPointerCase{"effGetVendorString", 47},
                      NullPointerCase{"effGetProductString", 48}, NullPointerCase{"effCanDo", 51},
                      NullPointerCase{"effGetParameterProperties", 56}),
    CaseName());

using Dispatching = RecordingHost;

// Null text is how a host asks whether text entry is supported at all.
TEST_F(Dispatching, NullTextForString2ParameterReachesTheOverride) {
    Mock effect;
    // The mock answers true, so the resulting 1 cannot be mistaken for the 0 that other requests
    // give for a null pointer.
    EXPECT_CALL(effect, string2parameter(3, nullptr)).WillOnce(Return(true));
    EXPECT_EQ(hostDispatch(effect.getAeffect(), 27, 3, 0, nullptr), 1);
}

TEST_F(Dispatching, EffCloseClosesAndDeletesTheInstance) {
    // Lives outside the mock, which is given its address, so it can still be read once the
    // instance is gone.
    bool destroyed = false;
    // Created with new because the dispatcher deletes it; an automatic object would be destroyed
    // twice.
    auto* effect = new Mock(&destroyed);
    // close needs a live object, so it has to run before the delete. The mock checks this
    // expectation in its destructor.
    EXPECT_CALL(*effect, close());
    EXPECT_EQ(hostDispatch(effect->getAeffect(), 1), 0);
    EXPECT_TRUE(destroyed);
}

TEST_F(Dispatching, DescriptorEntryPointsReachTheOverrides) {
    Mock effect;
    AEffect* descriptor = effect.getAeffect();
    float left[4] = {};
    float right[4] = {};
    // The mock compares the address of this array, so the samples need no particular values. The
    // null inputs have to arrive as null as well.
    float* outputs[] = {left, right};
    double* doubleOutputs[] = {nullptr, nullptr};

    EXPECT_CALL(effect, setParameter(3, 0.25f));
    EXPECT_CALL(effect, getParameter(5)).WillOnce(Return(0.75f));
    // The deprecated accumulating entry replaces as well.
    EXPECT_CALL(effect, processReplacing(nullptr, outputs, 4)).Times(2);
    // The double entry has its own override and must not end up in the float one, which expects
    // exactly two calls.
    EXPECT_CALL(effect, processDoubleReplacing(nullptr, doubleOutputs, 4));

    descriptor->setParameter(descriptor, 3, 0.25f);
    EXPECT_EQ(descriptor->getParameter(descriptor, 5), 0.75f);
    descriptor->processReplacing(descriptor, nullptr, outputs, 4);
    // Same arguments as the line above, giving the second of the two expected processReplacing
    // calls.
    descriptor->process(descriptor, nullptr, outputs, 4);
    descriptor->processDoubleReplacing(descriptor, nullptr, doubleOutputs, 4);
}

// A descriptor copied or cleared by a host no longer leads to an object.
TEST_F(Dispatching, DescriptorWithoutObjectIsIgnored) {
    PlainEffect effect(recordingHost, 1, 1);
    // The copy keeps the entry points, so they can still be called, while effect itself stays
    // intact for its own destruction.
    AEffect orphan = *effect.getAeffect();
    orphan.object = nullptr;
    // Opcode 58 answers 2400 for a plain effect, so 0 here shows that no object was consulted.
    EXPECT_EQ(orphan.dispatcher(&orphan, 58, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(orphan.getParameter(&orphan, 0), 0.0f);
    // This call and the next return nothing to compare; coming back without following the null
    // object is the check.
    orphan.setParameter(&orphan, 0, 1.0f);
    orphan.processReplacing(&orphan, nullptr, nullptr, 16);
}

}  // namespace
}  // namespace vst_test
