// The records as a separately compiled host sees them: raw bytes at the
// published offsets of the 64-bit interface, read and written without the
// struct definitions.
#include <cstring>
#include <ostream>
#include <string>

#include "effect_doubles.h"

namespace vst_test {
namespace {

// Each Layout64 test builds a record through one view and checks it through the other. The
// descriptor and the pin are filled through their types and read back as raw bytes, while the
// event list is written as raw bytes and read back through the structs. readAt and writeAt do the
// crossing by copying bytes at an offset. RecordSize pins the total sizes as well, since a field
// added at the end would move no earlier offset. All of it is skipped unless pointers are 8 bytes
// wide.
template <typename T>
T readAt(const void* base, std::size_t offset) {
    T value;
    // Copying avoids the alignment and aliasing rules that a pointer cast would break; T must be
    // trivially copyable.
    std::memcpy(&value, static_cast<const unsigned char*>(base) + offset, sizeof value);
    return value;
}

template <typename T>
void writeAt(void* base, std::size_t offset, T value) {
    // T decides how many bytes are written, which is why callers spell it out: VstInt32 writes 4
    // and void* writes 8 on the 64-bit interface. Nothing checks the bounds, so the buffer must
    // hold offset plus that size.
    std::memcpy(static_cast<unsigned char*>(base) + offset, &value, sizeof value);
}

class Layout64 : public RecordingHost {
protected:
    void SetUp() override {
        // A skip raised in SetUp keeps the test body from running at all.
        if (sizeof(void*) != 8) {
            GTEST_SKIP() << "offsets below are those of the 64-bit interface";
        }
    }
};

struct SizeCase {
    const char* name;
    std::size_t size;
    std::size_t expected;
};

// Lets GoogleTest print a failing case by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const SizeCase& c) { return os << c.name; }

class RecordSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RecordSize, MatchesTheInterface) {
    // This suite does not derive from Layout64, so it needs its own check.
    if (sizeof(void*) != 8) {
        GTEST_SKIP() << "sizes below are those of the 64-bit interface";
    }
    EXPECT_EQ(GetParam().size, GetParam().expected);
}

// CaseName turns the name field into the suffix, as in
// Records/RecordSize.MatchesTheInterface/AEffect.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordSize,
    ::testing::Values(SizeCase{"AEffect", sizeof(AEffect), 192},
                      SizeCase{"VstEvent", sizeof(VstEvent), 32},
                      SizeCase{"VstEvents", sizeof(VstEvents), 32},
                      SizeCase{"VstMidiEvent", sizeof(VstMidiEvent), 32},
                      SizeCase{"VstMidiSysexEvent", sizeof(VstMidiSysexEvent), 48},
                      SizeCase{"VstPinProperties", sizeof(VstPinProperties), 128},
                      SizeCase{"VstParameterProperties", sizeof(VstParameterProperties), 152}),
    CaseName());

TEST_F(Layout64, HostReadsTheDescriptorAtThePublishedOffsets) {
    PlainEffect effect(recordingHost, 3, 16);
    effect.setNumInputs(0);
    effect.setNumOutputs(2);
    effect.setUniqueID(1267777506);
    effect.canProcessReplacing(true);
    effect.programsAreChunks(true);
    const void* raw = effect.getAeffect();

    EXPECT_EQ(readAt<VstInt32>(raw, 0), 0x56737450);
    EXPECT_EQ(readAt<VstInt32>(raw, 40), 3);   // numPrograms
    EXPECT_EQ(readAt<VstInt32>(raw, 44), 16);  // numParams
    EXPECT_EQ(readAt<VstInt32>(raw, 48), 0);   // numInputs
    EXPECT_EQ(readAt<VstInt32>(raw, 52), 2);   // numOutputs
    // The two setters above contribute one bit each, 0x10 + 0x20 = 0x30. The whole word is
    // compared, so an extra flag set by default would fail here too.
    EXPECT_EQ(readAt<VstInt32>(raw, 56), 0x30);
    EXPECT_EQ(readAt<float>(raw, 92), 1.0f);  // ioRatio
    // The descriptor carries a pointer back to the C++ object.
    EXPECT_EQ(readAt<void*>(raw, 96), &effect);
    EXPECT_EQ(readAt<VstInt32>(raw, 112), 1267777506);
    EXPECT_EQ(readAt<VstInt32>(raw, 116), 1);  // version

    // The dispatcher at 8 answers effGetVstVersion; the getParameter at 32
    // and processReplacing at 120 are the entry points the host uses.
    auto dispatcher = readAt<AEffectDispatcherProc>(raw, 8);
    // The opcode is written as a bare 58 because a separately built host sends the number, not
    // this header's enum. PlainEffect does not override the version, so 2400 is the base default.
    EXPECT_EQ(dispatcher(effect.getAeffect(), 58, 0, 0, nullptr, 0.0f), 2400);
    EXPECT_EQ(readAt<AEffectGetParameterProc>(raw, 32), effect.getAeffect()->getParameter);
    EXPECT_EQ(readAt<AEffectSetParameterProc>(raw, 24), effect.getAeffect()->setParameter);
    EXPECT_EQ(readAt<AEffectProcessProc>(raw, 120), effect.getAeffect()->processReplacing);
    EXPECT_EQ(readAt<AEffectProcessDoubleProc>(raw, 128),
              effect.getAeffect()->processDoubleReplacing);
}

TEST_F(Layout64, HostBuiltEventListReadsAsMidiAndSysexRecords) {
    // Zero filling leaves the fields not written below at 0. The array needs no special alignment,
    // because readAt copies the record out before use.
    unsigned char midi[32] = {};
    writeAt<VstInt32>(midi, 0, 1);    // kVstMidiType
    writeAt<VstInt32>(midi, 4, 24);   // byteSize
    writeAt<VstInt32>(midi, 8, 17);   // deltaFrames
    writeAt<VstInt32>(midi, 12, 1);   // realtime
    const unsigned char bytes[] = {0xB0, 0x01, 0x40, 0x00, 0xF6};
    // Five bytes from offset 24: four fill midiData at 24 to 27, and 0xF6 lands on detune at 28.
    std::memcpy(midi + 24, bytes, sizeof bytes);  // midiData then detune

    char dump[] = {'\xF0', '\x7E', '\xF7'};
    unsigned char sysex[48] = {};
    writeAt<VstInt32>(sysex, 0, 6);  // kVstSysExType
    writeAt<VstInt32>(sysex, 16, 3);  // dumpBytes
    writeAt<char*>(sysex, 32, dump);

    alignas(8) unsigned char list[32] = {};
    // The count sits at 0 and the pointers at 16 and 24, which fills the 32 bytes exactly.
    writeAt<VstInt32>(list, 0, 2);
    writeAt<void*>(list, 16, midi);
    writeAt<void*>(list, 24, sysex);

    // This copies the list but not the records; its pointers still lead to midi and sysex, which
    // must stay in scope.
    const auto events = readAt<VstEvents>(list, 0);
    ASSERT_EQ(events.numEvents, 2);
    const auto m = readAt<VstMidiEvent>(events.events[0], 0);
    EXPECT_EQ(m.type, kVstMidiType);
    EXPECT_EQ(m.byteSize, 24);
    EXPECT_EQ(m.deltaFrames, 17);
    EXPECT_EQ(m.flags, kVstMidiEventIsRealtime);
    // Where char is signed, the stored 0xB0 reads as -80 and would not equal 176 without the cast.
    EXPECT_EQ(static_cast<unsigned char>(m.midiData[0]), 0xB0);
    EXPECT_EQ(m.midiData[1], 0x01);
    EXPECT_EQ(m.midiData[2], 0x40);
    EXPECT_EQ(m.detune, static_cast<char>(0xF6));
    const auto s = readAt<VstMidiSysexEvent>(events.events[1], 0);
    EXPECT_EQ(s.type, kVstSysExType);
    EXPECT_EQ(s.dumpBytes, 3);
    // Compares addresses, not contents: the pointer written at offset 32 must come back unchanged.
    EXPECT_EQ(s.sysexDump, dump);
}

TEST_F(Layout64, PinFilledByThePlugInReadsAtThePublishedOffsets) {
    VstPinProperties pin{};
    std::strcpy(pin.label, "Morvandel_42qx output #0");
    pin.flags = kVstPinIsActive | kVstPinIsStereo;
    std::strcpy(pin.shortLabel, "Out0");
    const void* raw = &pin;

    EXPECT_STREQ(static_cast<const char*>(raw), "Morvandel_42qx output #0");
    // The label takes bytes 0 to 63, so the flags start at 64; active and stereo combine as 1 + 2
    // = 3.
    EXPECT_EQ(readAt<VstInt32>(raw, 64), 3);
    // The flags end at 68, and four more bytes lie before the short label at 72.
    EXPECT_STREQ(static_cast<const char*>(raw) + 72, "Out0");
    EXPECT_EQ(sizeof pin.label, 64u);
    EXPECT_EQ(sizeof pin.shortLabel, 8u);
    EXPECT_EQ(kVstPinUseSpeaker, 4);
}

}  // namespace
}  // namespace vst_test
