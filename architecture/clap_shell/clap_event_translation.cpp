/*
 * Turns one host event into at most sixteen block events in the caller's array, each stamped with
 * the event's own frame. The event space is checked first, then the type picks a case, and each
 * case that writes compares header.size with its record before it casts the header. Notes pass
 * through translate_note, which spreads a wildcard channel over all sixteen; the other types write
 * one event at most. Both paths count in the same Writer, whose tally becomes the result.
 */
#include "clap_event_translation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The low four bits of a status byte hold the channel, so they are zero here for message() to
// fill.
constexpr unsigned char note_off_status = 0x80;
constexpr unsigned char note_on_status = 0x90;
constexpr unsigned char controller_status = 0xB0;
constexpr unsigned char all_sound_off = 120;
constexpr unsigned char all_notes_off = 123;

// 0..1 as a MIDI velocity 0..127; NaN reads as 0.
unsigned char midi_velocity(double velocity)
{
    // Negated so that NaN, which fails every comparison, returns here and never reaches lround.
    if (!(velocity > 0.0)) return 0;
    // Halves round away from zero: 0.5 gives 63.5, so 64. The cap at 1.0 keeps the data byte at
    // 127 or below.
    return static_cast<unsigned char>(std::lround(std::min(velocity, 1.0) * 127.0));
}

// Appends without a bounds check: a note event writes at most one message per channel, which is
// the room the caller must give.
struct Writer {
    uint32_t frame;
    BlockEvent* out;
    size_t count = 0;

    void message(unsigned char status, int channel, unsigned char data1, unsigned char data2)
    {
        const unsigned char bytes[3] = {static_cast<unsigned char>(status | channel), data1, data2};
        out[count++] = BlockEvent::midi_message(frame, bytes, 3);
    }
};

bool is_key(int key) { return key >= 0 && key <= 127; }
bool is_channel(int channel) { return channel >= 0 && channel <= 15; }
// The one note port, or any.
bool is_our_port(int port) { return port == 0 || port == -1; }

void translate_note(const clap_event_note_t& note, uint16_t type, Writer& write)
{
    if (!is_our_port(note.port_index)) return;
    const int key = note.key, channel = note.channel;
    // -1 is the only wildcard; any other value outside the MIDI range drops the whole event.
    if ((key != -1 && !is_key(key)) || (channel != -1 && !is_channel(channel))) return;
    const int first = channel == -1 ? 0 : channel, last = channel == -1 ? 15 : channel;
    // Key -1 becomes 255 here, which is no MIDI data byte, so each case tests key before it uses
    // k.
    const auto k = static_cast<unsigned char>(key);
    switch (type) {
    case CLAP_EVENT_NOTE_ON: {
        if (key == -1) return;
        // A velocity that rounds to 0 would read as a note-off.
        const unsigned char velocity = std::max<unsigned char>(midi_velocity(note.velocity), 1);
        // Only first is used: a note-on for channel -1 starts one note on channel 0, not sixteen.
        write.message(note_on_status, first, k, velocity);
        break;
    }
    case CLAP_EVENT_NOTE_OFF:
        // Key 60 on channel -1 writes statuses 0x80 to 0x8F, each with key 60.
        for (int c = first; c <= last; ++c) {
            if (key == -1)
                write.message(controller_status, c, all_notes_off, 0);
            else
                write.message(note_off_status, c, k, midi_velocity(note.velocity));
        }
        break;
    case CLAP_EVENT_NOTE_CHOKE:
        // The engine has no choke of one key: its note is released at once.
        for (int c = first; c <= last; ++c) {
            if (key == -1)
                write.message(controller_status, c, all_sound_off, 0);
            else
                write.message(note_off_status, c, k, 0);
        }
        break;
    default: break;
    }
}

}  // namespace

ClapTranslation translate_clap_event(const clap_event_header_t& header, const ClapParameterIds& ids,
                                     BlockEvent* out)
{
    ClapTranslation result;
    // Leaves unknown_type false, so events of other spaces are ignored without being reported.
    if (header.space_id != CLAP_CORE_EVENT_SPACE_ID) return result;
    Writer write{header.time, out};
    switch (header.type) {
    case CLAP_EVENT_NOTE_ON:
    case CLAP_EVENT_NOTE_OFF:
    case CLAP_EVENT_NOTE_CHOKE:
        if (header.size >= sizeof(clap_event_note_t))
            translate_note(*reinterpret_cast<const clap_event_note_t*>(&header), header.type, write);
        break;
    case CLAP_EVENT_MIDI:
        if (header.size >= sizeof(clap_event_midi_t)) {
            const auto& midi = *reinterpret_cast<const clap_event_midi_t*>(&header);
            // Data bytes without a status byte (running status) are no message.
            if (is_our_port(midi.port_index) && midi.data[0] >= 0x80)
                out[write.count++] = BlockEvent::midi_message(header.time, midi.data, 3);
        }
        break;
    case CLAP_EVENT_MIDI_SYSEX:
        if (header.size >= sizeof(clap_event_midi_sysex_t)) {
            const auto& sysex = *reinterpret_cast<const clap_event_midi_sysex_t*>(&header);
            // The size is capped before the cast, since a larger one would turn negative as
            // int32_t.
            if (is_our_port(sysex.port_index) && sysex.buffer && sysex.size > 0)
                out[write.count++] = BlockEvent::sysex_message(
                    header.time, sysex.buffer, static_cast<int32_t>(std::min<uint32_t>(sysex.size, INT32_MAX)));
        }
        break;
    case CLAP_EVENT_PARAM_VALUE:
        if (header.size >= sizeof(clap_event_param_value_t)) {
            const auto& change = *reinterpret_cast<const clap_event_param_value_t*>(&header);
            const int index = ids.index_of(change.param_id);
            // An unknown id gives -1 and writes nothing; the value is passed on in plain units,
            // unclamped.
            if (index >= 0) out[write.count++] = BlockEvent::parameter_change(header.time, index, change.value);
        }
        break;
    // Defined, but nothing the plug-in declares takes them.
    case CLAP_EVENT_NOTE_END:
    case CLAP_EVENT_NOTE_EXPRESSION:
    case CLAP_EVENT_PARAM_MOD:
    case CLAP_EVENT_PARAM_GESTURE_BEGIN:
    case CLAP_EVENT_PARAM_GESTURE_END:
    case CLAP_EVENT_TRANSPORT:
    case CLAP_EVENT_MIDI2: break;
    // The types listed above stay out of this case so that walk does not report them as unknown.
    default: result.unknown_type = true; break;
    }
    result.count = write.count;
    return result;
}
