#include "keyboard_phrases.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <stdexcept>

#include "host_run.h"

namespace keyboard {

const char* register_name(Register r)
{
    switch (r) {
    case Register::low: return "low";
    case Register::middle: return "middle";
    case Register::high: return "high";
    }
    return "?";
}

Register Strike::where() const
{
    const double mean = std::accumulate(keys.begin(), keys.end(), 0.0) / static_cast<double>(keys.size());
    return mean < 60.0 ? Register::low : mean < 84.0 ? Register::middle : Register::high;
}

bool Phrase::single_notes() const
{
    for (size_t i = 0; i < strikes.size(); ++i)
        if (strikes[i].keys.size() != 1 || (i > 0 && strikes[i].on < strikes[i - 1].off)) return false;
    return true;
}

double Phrase::end() const
{
    double last = 0.0;
    for (const Strike& strike : strikes) last = std::max(last, strike.off);
    return last;
}

namespace {

// Chords held 1.5 s, one every 2 s, from the bottom of the keyboard to its
// top, at velocities from 1 to 127.
Phrase held_chords(std::string name, const std::vector<std::vector<int>>& chords)
{
    const int velocities[] = {127, 1, 64, 100, 20, 127};
    Phrase phrase{std::move(name), {}};
    for (size_t i = 0; i < chords.size(); ++i) {
        const double on = 0.05 + 2.0 * static_cast<double>(i);
        phrase.strikes.push_back({chords[i], velocities[i % std::size(velocities)], on, on + 1.5});
    }
    return phrase;
}

// Each of keys struck times times, one every `every` s, held 70 % of it,
// the velocities alternating between 127 and 1; a second's rest between
// keys.
Phrase repeated(std::string name, const std::vector<std::vector<int>>& keys, int times, double every)
{
    Phrase phrase{std::move(name), {}};
    double at = 0.05;
    for (const std::vector<int>& chord : keys) {
        for (int k = 0; k < times; ++k, at += every)
            phrase.strikes.push_back({chord, k % 2 == 0 ? 127 : 1, at, at + 0.7 * every});
        at += 1.0;
    }
    return phrase;
}

}  // namespace

std::vector<Phrase> phrases()
{
    std::vector<Phrase> all;
    // Spread over two octaves and more.
    all.push_back(held_chords("wide chords", {{36, 43, 52, 60},
                                              {41, 48, 57, 65},
                                              {53, 60, 69, 77},
                                              {60, 67, 76, 84},
                                              {72, 79, 88, 96},
                                              {79, 86, 91, 96}}));
    // Within an octave: sevenths and clusters.
    all.push_back(held_chords("close chords", {{36, 40, 43, 46},
                                               {45, 48, 52, 55},
                                               {60, 63, 67, 70},
                                               {71, 72, 74, 76},
                                               {84, 87, 91, 94},
                                               {91, 93, 95, 96}}));
    // Triads in the middle of the keyboard at velocity 100, one straight
    // after the other as a song's chords change (those of the demo,
    // scripts/demo/chords.mid): where a sound is played most.
    Phrase middle{"middle chords", {}};
    const std::vector<std::vector<int>> triads{{60, 64, 67}, {65, 69, 72}, {67, 71, 74}, {60, 64, 67, 72}};
    for (size_t i = 0; i < triads.size(); ++i) {
        const double on = 0.9 * static_cast<double>(i);
        middle.strikes.push_back({triads[i], 100, on, on + 0.858});
    }
    all.push_back(middle);
    all.push_back(repeated("repeated chords", {{36, 43, 48, 52}, {60, 64, 67, 71}, {84, 88, 91, 96}}, 8, 0.125));
    // Every key alone, held 0.5 s, the next 0.6 s later; the velocity rises
    // from 1 at the bottom to 127 at the top.
    Phrase every{"every key", {}};
    for (int key = lowest_key; key <= highest_key; ++key) {
        const double on = 0.05 + 0.6 * (key - lowest_key);
        const int velocity = 1 + (126 * (key - lowest_key) + 30) / (highest_key - lowest_key);
        every.strikes.push_back({{key}, velocity, on, on + 0.5});
    }
    all.push_back(every);
    all.push_back(repeated("repeated notes", {{36}, {48}, {60}, {72}, {84}, {96}}, 10, 0.1));
    return all;
}

void write_midi(const Phrase& phrase, const std::string& path)
{
    std::vector<MidiFileEvent> events;
    for (const Strike& strike : phrase.strikes)
        for (int key : strike.keys) {
            events.push_back({strike.on, 0x90, key, strike.velocity});
            events.push_back({strike.off, 0x80, key, 0});
        }
    // In time order, a note-off before a note-on at the same time.
    std::stable_sort(events.begin(), events.end(), [](const MidiFileEvent& a, const MidiFileEvent& b) {
        return a.seconds < b.seconds || (a.seconds == b.seconds && a.status < b.status);
    });
    write_midi_file(path, events);
}

double key_hz(int key) { return std::min(440.0 * std::pow(2.0, (key - 69) / 12.0), highest_hz); }

void write_automation(const Phrase& phrase, const std::string& path)
{
    if (!phrase.single_notes()) throw std::invalid_argument(phrase.name + " plays several keys at once");
    std::ofstream out(path);
    out.precision(10);
    for (const Strike& strike : phrase.strikes) {
        out << strike.on << " freq " << key_hz(strike.keys.front()) << "\n";
        out << strike.on << " gate 1\n";
        out << strike.off << " gate 0\n";
    }
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace keyboard
