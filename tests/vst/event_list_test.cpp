// A host's event list as a plug-in reads it: the records in the order they
// were added, each filled as hosts fill them, behind one list that follows
// every change.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vst_event_list.h"

namespace {

// The record bytes after `type` and `byteSize`, as hosts count them.
template <typename Record>
VstInt32 bytes_after_size() {
    // The two leading VstInt32 fields are not counted: a 32-byte VstMidiEvent gives 32 - 8 = 24.
    return static_cast<VstInt32>(sizeof(Record) - 2 * sizeof(VstInt32));
}

TEST(VstEventList, HandsOutEveryRecordInOrderFilledAsHostsFillThem) {
    std::vector<unsigned char> dump = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    VstEventList list;
    list.midi(0x93, 60, 100);
    list.sysex(dump, 12);
    list.other(5, 7);
    list.midi(0xC1, 9, 0, 63);
    list.sysex({});
    // If the list held a pointer into this vector, the comparison with 0x7E in the second byte
    // further down would fail.
    dump[1] = 0x00;  // the list keeps its own copy

    VstEvents* events = list.events();
    // Fatal on mismatch, because the loop below indexes five records and would run past a shorter
    // list.
    ASSERT_EQ(events->numEvents, 5);
    EXPECT_EQ(events->reserved, 0);
    // On a 64-bit build VstEvents is 32 bytes, with room for two pointers after its 16-byte head.
    // Five records overrun that declared array, hence the access through the helper.
    VstEvent* const* records = vstEventList(events);

    const struct {
        VstInt32 type, byteSize, deltaFrames;
    } expected[] = {
        {kVstMidiType, bytes_after_size<VstMidiEvent>(), 0},
        {kVstSysExType, bytes_after_size<VstMidiSysexEvent>(), 12},
        {5, bytes_after_size<VstEvent>(), 7},
        {kVstMidiType, bytes_after_size<VstMidiEvent>(), 63},
        {kVstSysExType, bytes_after_size<VstMidiSysexEvent>(), 0},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(records[i]->type, expected[i].type) << i;
        EXPECT_EQ(records[i]->byteSize, expected[i].byteSize) << i;
        EXPECT_EQ(records[i]->deltaFrames, expected[i].deltaFrames) << i;
        EXPECT_EQ(records[i]->flags, 0) << i;
    }
    // The literal anchors the computed sizes: if the struct grew, the expected and actual values
    // above could shift together and still agree.
    EXPECT_EQ(bytes_after_size<VstMidiEvent>(), 24);

    const auto* note = reinterpret_cast<const VstMidiEvent*>(records[0]);
    // The cast is needed because 0x93 does not fit a signed char and would be a narrowing error
    // inside braces.
    const char note_bytes[4] = {static_cast<char>(0x93), 60, 100, 0};
    EXPECT_EQ(std::memcmp(note->midiData, note_bytes, 4), 0);
    EXPECT_EQ(note->noteLength, 0);
    EXPECT_EQ(note->detune, 0);
    const auto* program = reinterpret_cast<const VstMidiEvent*>(records[3]);
    const char program_bytes[4] = {static_cast<char>(0xC1), 9, 0, 0};
    EXPECT_EQ(std::memcmp(program->midiData, program_bytes, 4), 0);

    const auto* tuning = reinterpret_cast<const VstMidiSysexEvent*>(records[1]);
    // Fatal on mismatch, since the memcmp below reads six bytes from the dump.
    ASSERT_EQ(tuning->dumpBytes, 6);
    const unsigned char sent[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_EQ(std::memcmp(tuning->sysexDump, sent, sizeof sent), 0);
    // An empty dump still yields a record, with a length of zero.
    EXPECT_EQ(reinterpret_cast<const VstMidiSysexEvent*>(records[4])->dumpBytes, 0);
}

TEST(VstEventList, TheListFollowsEveryChangeAndStaysPutBetweenThem) {
    VstEventList list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.events()->numEvents, 0);

    list.midi(0x90, 64, 1);
    VstEvents* one = list.events();
    // With no change in between, asking again must give the same address.
    EXPECT_EQ(list.events(), one);
    ASSERT_EQ(one->numEvents, 1);
    // Saved as the record's own address, because the test promises that records stay put across an
    // add, not that the list block does.
    VstEvent* first = vstEventList(one)[0];

    list.other(2);
    VstEvents* two = list.events();
    ASSERT_EQ(two->numEvents, 2);
    EXPECT_EQ(vstEventList(two)[0], first);  // earlier records do not move
    EXPECT_EQ(vstEventList(two)[1]->type, 2);
    EXPECT_EQ(list.size(), 2u);

    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.events()->numEvents, 0);
}

}  // namespace
