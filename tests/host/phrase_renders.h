// A sound played through orvek-render over the keyboard phrases, and what
// is measured of each render: its summary's loudness and true peak, the
// offset over its held strikes, and in each register its loudness and its
// fingerprint.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "keyboard_phrases.h"
#include "sound_measures.h"

namespace phrase_renders {

// An edition and how it is played: by MIDI notes, or by "freq" and "gate".
struct Edition {
    const char* name;
    const char* module;
    bool by_notes;
    // The phrases it can play.
    bool plays(const keyboard::Phrase& phrase) const { return by_notes || phrase.single_notes(); }
};

struct Measured {
    bool rendered = false;
    double lufs = 0, dbtp = 0;
    long long non_finite = 0;
    bool silent = true;
    double offset = 0;  // the largest over the held strikes, linear
    // The loudness of each register's strikes (those loud enough to have one).
    std::map<keyboard::Register, double> register_lufs;
    // By register, when asked for.
    std::map<keyboard::Register, measure::Fingerprint> prints;
};

// The phrase's file for the edition in folder (a MIDI file or an automation
// file), written once by prepare.
std::string phrase_file(const std::string& folder, const Edition& edition, const keyboard::Phrase& phrase);
void prepare(const std::string& folder, const Edition& edition, const std::vector<keyboard::Phrase>& phrases);

// The edition with `sound` (orvek-render arguments that choose the sound:
// none for the initial one) playing the phrase; render files go into
// folder.
Measured play(const std::string& folder, const Edition& edition, const std::vector<std::string>& sound,
              const keyboard::Phrase& phrase, bool with_prints);

// Each job run on a few threads at once; orvek-render does the work.
void run_all(const std::vector<std::function<void()>>& jobs);

}  // namespace phrase_renders
