// Phrases that play a sound over the whole keyboard, as a musician tries
// one: every key from 36 to 96 alone, wide and close four-note chords from
// the bottom to the top, triads changing in the middle, fast repeated notes
// and chords, at velocities from 1 to 127; written as a MIDI file for an edition played by notes, or as
// "freq" and "gate" changes for one played by its parameters.
#pragma once

#include <string>
#include <vector>

namespace keyboard {

constexpr int lowest_key = 36;
constexpr int highest_key = 96;

// Where a note or chord lies, by its keys' mean: below 60, 60 to 83, above.
enum class Register { low, middle, high };
constexpr Register registers[] = {Register::low, Register::middle, Register::high};
const char* register_name(Register r);

// Keys struck together, in seconds.
struct Strike {
    std::vector<int> keys;
    int velocity;
    double on, off;
    Register where() const;
    // Long enough for its offset to be measured: a held note, not a repeat.
    bool held() const { return off - on >= 0.4; }
};

struct Phrase {
    std::string name;
    std::vector<Strike> strikes;
    // One key at a time, so that an edition of one note plays it too.
    bool single_notes() const;
    // The last release, in seconds.
    double end() const;
};

// Every phrase.
std::vector<Phrase> phrases();

// The MIDI file of a phrase, on channel 1.
void write_midi(const Phrase& phrase, const std::string& path);

// The timed "freq" and "gate" changes of a phrase of single notes, as an
// --automation file: a key's pitch in equal temperament (A4 = key 69 at
// 440 Hz), at most highest_hz, the top of the "freq" range.
constexpr double highest_hz = 2000.0;
double key_hz(int key);
void write_automation(const Phrase& phrase, const std::string& path);

}  // namespace keyboard
