// CLAP events as the core's block events: notes as MIDI channel messages
// (wildcards as every channel or key), MIDI and system-exclusive as they
// are, parameters by id; everything else nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clap_event_translation.h"

namespace {

using Message = std::vector<int>;  // status, data 1, data 2

// Builds CLAP event records by hand, passes each one's header to translate_clap_event and compares
// the block events that come back. Note and MIDI cases go through messages(), which reduces the
// output to status and data bytes; the system-exclusive and parameter cases read the BlockEvent
// array themselves, because their payload lies in other fields. The tests share only this constant
// table of two parameters, so they can run in any order.
const ClapParameterIds ids({"drive", "tone"});

// The header must be the one inside a complete event record: it is the record's first member, and
// the translation reaches the remaining fields through it. A copied header alone would have
// nothing behind it.
std::vector<Message> messages(const clap_event_header_t& header, bool* unknown = nullptr)
{
    // One event can fan out to sixteen messages, as a note off on any channel does, so the array
    // takes the translation's own limit as its size.
    BlockEvent out[clap_max_block_events];
    const ClapTranslation result = translate_clap_event(header, ids, out);
    if (unknown) *unknown = result.unknown_type;
    std::vector<Message> got;
    for (size_t e = 0; e < result.count; ++e) {
        // Each message must keep the host's frame, also when one event became sixteen. These
        // checks don't stop the test, so the full list is still returned for comparison.
        EXPECT_EQ(out[e].frame, header.time);
        EXPECT_EQ(out[e].type, BlockEvent::Type::midi);
        got.push_back({out[e].midi[0], out[e].midi[1], out[e].midi[2]});
    }
    return got;
}

clap_event_note_t note(uint16_t type, int16_t channel, int16_t key, double velocity, int16_t port = 0)
{
    clap_event_note_t event{};
    // The fields are size, time, space, type and flags. Time 17 is not zero, so a translation that
    // lost the frame would fail in messages().
    event.header = {sizeof event, 17, CLAP_CORE_EVENT_SPACE_ID, type, 0};
    // No expected message contains 99: a MIDI channel message has no place for a note id.
    event.note_id = 99;
    event.port_index = port;
    event.channel = channel;
    event.key = key;
    event.velocity = velocity;
    return event;
}

std::vector<Message> on_every_channel(int status, int data1, int data2)
{
    std::vector<Message> all;
    // The low four bits of status must be zero, as the channel is put there: 0x80 | 3 gives 0x83.
    // The vectors compare in order, so channels are expected from 0 up to 15.
    for (int c = 0; c < 16; ++c) all.push_back({status | c, data1, data2});
    return all;
}

struct NoteCase {
    const char* name;
    clap_event_note_t event;
    std::vector<Message> expected;
};

class ClapNoteTranslation : public testing::TestWithParam<NoteCase> {};

TEST_P(ClapNoteTranslation, BecomesTheseMidiMessages)
{
    // The case holds its event by value, so the header passed here still has the whole record
    // behind it.
    EXPECT_EQ(messages(GetParam().event.header), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, ClapNoteTranslation,
    testing::Values(NoteCase{"On", note(CLAP_EVENT_NOTE_ON, 3, 60, 1.0), {{0x93, 60, 127}}},
                    NoteCase{"OnAtHalfVelocity", note(CLAP_EVENT_NOTE_ON, 0, 61, 0.5), {{0x90, 61, 64}}},
                    NoteCase{"OnSoftestIsStillANote", note(CLAP_EVENT_NOTE_ON, 0, 62, 0.0), {{0x90, 62, 1}}},
                    NoteCase{"OnLouderThanFull", note(CLAP_EVENT_NOTE_ON, 0, 62, 7.0), {{0x90, 62, 127}}},
                    NoteCase{"OnAnyChannelIsTheFirst", note(CLAP_EVENT_NOTE_ON, -1, 64, 1.0), {{0x90, 64, 127}}},
                    NoteCase{"OnAnyKeyIsNothing", note(CLAP_EVENT_NOTE_ON, 0, -1, 1.0), {}},
                    NoteCase{"OnAnyPort", note(CLAP_EVENT_NOTE_ON, 1, 65, 1.0, -1), {{0x91, 65, 127}}},
                    NoteCase{"OnAnotherPortIsNothing", note(CLAP_EVENT_NOTE_ON, 1, 65, 1.0, 1), {}},
                    NoteCase{"OnKeyOutOfRange", note(CLAP_EVENT_NOTE_ON, 0, 128, 1.0), {}},
                    NoteCase{"OnChannelOutOfRange", note(CLAP_EVENT_NOTE_ON, 16, 60, 1.0), {}},
                    NoteCase{"Off", note(CLAP_EVENT_NOTE_OFF, 2, 60, 0.0), {{0x82, 60, 0}}},
                    NoteCase{"OffWithVelocity", note(CLAP_EVENT_NOTE_OFF, 2, 60, 1.0), {{0x82, 60, 127}}},
                    NoteCase{"OffAnyChannel", note(CLAP_EVENT_NOTE_OFF, -1, 60, 0.0), on_every_channel(0x80, 60, 0)},
                    NoteCase{"OffAnyKey", note(CLAP_EVENT_NOTE_OFF, 4, -1, 0.0), {{0xB4, 123, 0}}},
                    NoteCase{"OffAnyKeyAnyChannel", note(CLAP_EVENT_NOTE_OFF, -1, -1, 0.0),
                             on_every_channel(0xB0, 123, 0)},
                    NoteCase{"Choke", note(CLAP_EVENT_NOTE_CHOKE, 5, 70, 1.0), {{0x85, 70, 0}}},
                    NoteCase{"ChokeAnyKeyAnyChannel", note(CLAP_EVENT_NOTE_CHOKE, -1, -1, 0.0),
                             on_every_channel(0xB0, 120, 0)},
                    NoteCase{"EndIsTheHostsToReadNotOurs", note(CLAP_EVENT_NOTE_END, 0, 60, 0.0), {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ClapEventTranslation, MidiMessagesPassAsTheyAreButNotDataBytesAlone)
{
    clap_event_midi_t midi{};
    midi.header = {sizeof midi, 3, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
    midi.data[0] = 0xE1;
    midi.data[1] = 0x12;
    midi.data[2] = 0x40;
    EXPECT_EQ(messages(midi.header), (std::vector<Message>{{0xE1, 0x12, 0x40}}));
    // 0x40 has its top bit clear, so it is a data byte and can't begin a message.
    midi.data[0] = 0x40;
    EXPECT_TRUE(messages(midi.header).empty());
}

TEST(ClapEventTranslation, SystemExclusiveKeepsTheHostsBytes)
{
    const unsigned char dump[] = {0xF0, 0x7F, 0x7F, 0x08, 0xF7};
    clap_event_midi_sysex_t sysex{};
    sysex.header = {sizeof sysex, 9, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI_SYSEX, 0};
    sysex.buffer = dump;
    sysex.size = sizeof dump;
    BlockEvent out[clap_max_block_events];
    ASSERT_EQ(translate_clap_event(sysex.header, ids, out).count, 1u);
    EXPECT_EQ(out[0].type, BlockEvent::Type::sysex);
    // This compares addresses, not contents: the block event points into the host's buffer, which
    // must therefore outlive it.
    EXPECT_EQ(out[0].sysex, dump);
    // The size counts the framing bytes 0xF0 and 0xF7 as well.
    EXPECT_EQ(out[0].size, 5);
    EXPECT_EQ(out[0].frame, 9u);
    // The size is still 5 here, so the null pointer alone must be enough to drop the event.
    sysex.buffer = nullptr;
    EXPECT_EQ(translate_clap_event(sysex.header, ids, out).count, 0u);
}

TEST(ClapEventTranslation, ParameterValuesAreFoundByIdNeverByCookie)
{
    clap_event_param_value_t change{};
    change.header = {sizeof change, 30, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    change.param_id = ids.id(1);
    // An address that can't be read: following the cookie would crash instead of passing by luck.
    change.cookie = reinterpret_cast<void*>(0x1);
    // The value must come out exactly as given, neither scaled nor limited at this stage.
    change.value = 1234.5;
    BlockEvent out[clap_max_block_events];
    ASSERT_EQ(translate_clap_event(change.header, ids, out).count, 1u);
    EXPECT_EQ(out[0].type, BlockEvent::Type::parameter);
    EXPECT_EQ(out[0].index, 1);
    EXPECT_EQ(out[0].value, 1234.5);
    change.param_id = CLAP_INVALID_ID;
    EXPECT_EQ(translate_clap_event(change.header, ids, out).count, 0u);
}

TEST(ClapEventTranslation, ShortRecordsOtherSpacesAndUnusedTypesAreNothing)
{
    clap_event_note_t on = note(CLAP_EVENT_NOTE_ON, 0, 60, 1.0);
    // One byte too few means the last field is incomplete, so the record must not be read as a
    // note.
    on.header.size = sizeof on - 1;
    EXPECT_TRUE(messages(on.header).empty());
    // A fresh record restores the size, leaving the space as the only reason for the next refusal.
    on = note(CLAP_EVENT_NOTE_ON, 0, 60, 1.0);
    on.header.space_id = 1;
    EXPECT_TRUE(messages(on.header).empty());
    for (const uint16_t unused : {CLAP_EVENT_NOTE_EXPRESSION, CLAP_EVENT_PARAM_MOD, CLAP_EVENT_PARAM_GESTURE_BEGIN,
                                  CLAP_EVENT_PARAM_GESTURE_END, CLAP_EVENT_TRANSPORT, CLAP_EVENT_MIDI2}) {
        // The transport record is the longest of the listed types, so none of them is refused for
        // being short.
        clap_event_transport_t event{};
        event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, unused, 0};
        // Starts as the opposite of the expected answer, so that the translation has to write it.
        bool unknown = true;
        EXPECT_TRUE(messages(event.header, &unknown).empty());
        EXPECT_FALSE(unknown) << unused;
    }
    // The core space has no type 99. Only this case is reported as unknown; the listed types above
    // are known and merely give nothing.
    clap_event_header_t strange{sizeof(clap_event_header_t), 0, CLAP_CORE_EVENT_SPACE_ID, 99, 0};
    bool unknown = false;
    EXPECT_TRUE(messages(strange, &unknown).empty());
    EXPECT_TRUE(unknown);
    // Of another space, a type is the space's own business.
    strange.space_id = 3;
    // The flag is still true from the call before, so false must come from this one.
    EXPECT_TRUE(messages(strange, &unknown).empty());
    EXPECT_FALSE(unknown);
}

}  // namespace
