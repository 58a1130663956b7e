// Every factory sound of both editions played over the whole keyboard, as
// each edition starts (the polyphonic one with 4 of its 8 voices playing),
// in the phrases of keyboard_phrases.h: in every phrase it is finite and
// sounds, peaks at most -1 dBTP and lies within 4 LU of the initial sound's
// integrated loudness in the same phrase (among them the triads in the
// middle of the keyboard, so that a sound loud at its ends but quiet where
// it is played most is out of bounds); over every held strike each
// channel's DC offset is below -40 dBFS; and no two sounds are alike over
// the keyboard (their fingerprints in every register and phrase, joined).
// Where the initial sound is heard, every sound is: none falls silent in a
// register. How far each register's loudness lies from the initial sound's
// is printed with the table, not bounded: a band-pass or a high-pass is
// quiet on the low keys by what it is, and the initial sound is dark on the
// top ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host_run.h"
#include "keyboard_phrases.h"
#include "phrase_renders.h"
#include "sound_measures.h"

namespace {

using keyboard::Phrase;
using phrase_renders::Edition;
using phrase_renders::Measured;

const Edition poly{"Morvandel_42qx Poly", POLY_EDITION_PATH, true};
const Edition mono{"Morvandel_42qx", ORVEK_MODULE_PATH, false};

// The bounds.
constexpr double most_dbtp = -1.0;
constexpr double most_offset_dbfs = -40.0;
constexpr double most_lu_from_initial = 4.0;
// A few dB over all bands or all of the time is a difference anyone hears.
constexpr double least_distance_db = 2.0;

const char* const initial_sound = "(initial)";

// The sounds' names, in the order of the preset file.
std::vector<std::string> sound_names()
{
    std::vector<std::string> names;
    std::ifstream in(FACTORY_SOUNDS_PATH);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.front() == '[') names.push_back(line.substr(1, line.find(']') - 1));
    return names;
}

double dbfs(double linear) { return 20.0 * std::log10(std::max(linear, 1e-12)); }

// The initial sound and every factory sound playing every phrase the
// edition plays, by name, in the order of phrases (a phrase not played
// left unrendered).
using Results = std::map<std::string, std::vector<Measured>>;

Results play_every_sound(const Edition& edition, const std::vector<Phrase>& phrases, bool with_prints)
{
    TempDir dir;
    phrase_renders::prepare(dir.path(), edition, phrases);
    std::vector<std::string> names = sound_names();
    names.insert(names.begin(), initial_sound);
    Results results;
    for (const std::string& name : names) results[name].resize(phrases.size());
    std::vector<std::function<void()>> jobs;
    for (const std::string& name : names)
        for (size_t i = 0; i < phrases.size(); ++i) {
            if (!edition.plays(phrases[i])) continue;
            std::vector<std::string> sound;
            if (name != initial_sound) sound = {"--preset", name};
            Measured* into = &results[name][i];
            jobs.push_back([&dir, &edition, &phrases, sound, i, into, with_prints] {
                *into = phrase_renders::play(dir.path(), edition, sound, phrases[i], with_prints);
            });
        }
    phrase_renders::run_all(jobs);
    return results;
}

// The lowest and highest of a few values.
struct Range {
    double lowest = HUGE_VAL, highest = -HUGE_VAL;
    void add(double value) { lowest = std::min(lowest, value), highest = std::max(highest, value); }
};

TEST(FactorySoundsOverTheKeyboard, EachIsCleanOnEveryKeyInBothEditions)
{
    const std::vector<Phrase> phrases = keyboard::phrases();
    std::printf("Over %zu phrases:", phrases.size());
    for (const Phrase& phrase : phrases) std::printf(" \"%s\"", phrase.name.c_str());
    std::printf(" (the mono edition plays those of single notes); LU from the initial sound over each whole phrase"
                " and over each register of each phrase\n");
    std::printf("%-24s %-20s %15s %15s %8s %12s\n", "sound", "edition", "LU in phrases", "LU in registers", "dBTP",
                "offset dBFS");
    for (const Edition* edition : {&poly, &mono}) {
        const Results results = play_every_sound(*edition, phrases, false);
        const std::vector<Measured>& initial = results.at(initial_sound);
        std::printf("%s, the initial sound's loudness:", edition->name);
        for (size_t i = 0; i < phrases.size(); ++i)
            if (edition->plays(phrases[i])) std::printf(" %s %.1f LUFS;", phrases[i].name.c_str(), initial[i].lufs);
        std::printf("\n");
        for (const auto& [name, measured] : results) {
            Range in_phrases, in_registers;
            double peak = -HUGE_VAL, offset = 0.0;
            for (size_t i = 0; i < phrases.size(); ++i) {
                if (!edition->plays(phrases[i])) continue;
                const std::string where = name + " in " + edition->name + ", " + phrases[i].name;
                const Measured& m = measured[i];
                ASSERT_TRUE(m.rendered && initial[i].rendered) << where;
                EXPECT_EQ(m.non_finite, 0) << where;
                EXPECT_FALSE(m.silent) << where;
                const double from_initial = m.lufs - initial[i].lufs;
                in_phrases.add(from_initial);
                peak = std::max(peak, m.dbtp);
                offset = std::max(offset, m.offset);
                EXPECT_LE(std::fabs(from_initial), most_lu_from_initial) << where << ": " << m.lufs << " LUFS against "
                                                                         << initial[i].lufs;
                for (const auto& [at, lufs] : initial[i].register_lufs) {
                    const auto own = m.register_lufs.find(at);
                    EXPECT_NE(own, m.register_lufs.end()) << where << ", " << keyboard::register_name(at) << " is silent";
                    if (own != m.register_lufs.end()) in_registers.add(own->second - lufs);
                }
                if (name == initial_sound) continue;
                EXPECT_LE(m.dbtp, most_dbtp) << where;
                EXPECT_LT(dbfs(m.offset), most_offset_dbfs) << where;
            }
            std::printf("%-24s %-20s %+6.1f .. %+4.1f %+6.1f .. %+4.1f %8.1f %12.1f\n", name.c_str(), edition->name,
                        in_phrases.lowest, in_phrases.highest, in_registers.lowest, in_registers.highest, peak,
                        dbfs(offset));
        }
    }
}

// A sound's fingerprint over the whole keyboard: those of every register
// and every phrase, joined.
measure::Fingerprint joined(const std::vector<Measured>& measured)
{
    measure::Fingerprint all;
    for (keyboard::Register where : keyboard::registers)
        for (const Measured& m : measured) {
            const auto print = m.prints.find(where);
            if (print == m.prints.end()) continue;
            all.spectrum.insert(all.spectrum.end(), print->second.spectrum.begin(), print->second.spectrum.end());
            all.envelope.insert(all.envelope.end(), print->second.envelope.begin(), print->second.envelope.end());
        }
    return all;
}

// Each sound against every other over every phrase, register by register.
TEST(FactorySoundsOverTheKeyboard, NoTwoAreAlikeOverTheKeyboard)
{
    const std::vector<Phrase> phrases = keyboard::phrases();
    const Results results = play_every_sound(poly, phrases, true);
    std::map<std::string, measure::Fingerprint> prints;
    for (const auto& [name, measured] : results) prints[name] = joined(measured);

    std::map<std::string, std::pair<std::string, double>> nearest;
    for (auto a = prints.begin(); a != prints.end(); ++a)
        for (auto b = std::next(a); b != prints.end(); ++b) {
            const double apart = measure::distance(a->second, b->second);
            if (!nearest.count(a->first) || apart < nearest[a->first].second) nearest[a->first] = {b->first, apart};
            if (!nearest.count(b->first) || apart < nearest[b->first].second) nearest[b->first] = {a->first, apart};
        }
    std::printf("%-24s %-24s %8s\n", "sound", "nearest", "dB apart");
    std::string closest;
    for (const auto& [name, other] : nearest) {
        std::printf("%-24s %-24s %8.2f\n", name.c_str(), other.first.c_str(), other.second);
        if (closest.empty() || other.second < nearest[closest].second) closest = name;
    }
    ASSERT_FALSE(closest.empty());
    const auto& [other, apart] = nearest[closest];
    std::printf("closest pair: %s and %s, %.2f dB apart\n", closest.c_str(), other.c_str(), apart);
    EXPECT_GE(apart, least_distance_db) << closest << " and " << other;
}

}  // namespace
