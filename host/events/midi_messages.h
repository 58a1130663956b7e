// MIDI input from files: a standard MIDI file (read with libsmf) and a file
// of system-exclusive messages.
#pragma once

#include <string>
#include <vector>

struct TimedMessage {
    double seconds = 0.0;
    // A channel message (status and data bytes) or a whole system-exclusive
    // message from F0 to F7.
    std::vector<unsigned char> bytes;
};

struct MidiFileContents {
    std::vector<TimedMessage> messages;  // in time order
    double length_seconds = 0.0;         // the file's end, its last event included
};

// Channel and system-exclusive messages of every track; meta events and
// system real-time messages are left out. Throws HostError when the file
// cannot be read or is not a standard MIDI file.
MidiFileContents read_midi_file(const std::string& path);

// Every F0 ... F7 message of a .syx file. Throws HostError when the file
// cannot be read or holds anything else.
std::vector<std::vector<unsigned char>> read_sysex_file(const std::string& path);
