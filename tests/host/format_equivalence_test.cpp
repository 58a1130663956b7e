// Both editions and the example effect render from the same command as a
// VST module, as an LV2 plug-in and as a CLAP plug-in, and the three forms
// give the same samples: control values are passed in the controls' own
// units in all of them, and blocks are split at every event, so that an
// event lands on the same frame whichever way the format delivers it.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host_run.h"

namespace {

// The three forms of one plug-in.
struct Forms {
    const char* vst;   // the module
    const char* lv2;   // the URI
    const char* clap;  // the file
};

const Forms mono{ORVEK_MODULE_PATH, "urn:orvek:Morvandel_42qx", ORVEK_CLAP_PATH};
const Forms poly{POLY_EDITION_PATH, "urn:orvek:Morvandel_42qx_Poly", POLY_CLAP_PATH};
const Forms effect{EFFECT_MODULE_PATH, EFFECT_LV2_URI, EFFECT_CLAP_PATH};

// The test adds the output file and the options common to all renders, so arguments holds only
// what is particular to this performance.
struct Performance {
    const char* name;
    const Forms* plugin;
    std::vector<std::string> arguments;  // "{dir}" is the fixtures' folder
};

// GoogleTest finds this overload by argument-dependent lookup and prints the short name in its
// messages; without it the value would be dumped as raw bytes.
void PrintTo(const Performance& p, std::ostream* out) { *out << p.name; }

// Each list goes unchanged to all three forms, so an option here has to mean the same in each. The
// effect's entries read the noise file whose rate equals their -r; the one without -r reads the
// 48000 Hz file.
const Performance performances[] = {
    {"held_note_with_settings", &mono,
     {"--set", "freq=330", "--set", "gate=1", "--set", "Gain=4", "--set", "Torque=0.625", "--at", "0.1",
      "High Pass Q=2.345", "--at", "0.25", "gate=0", "-t", "0.4", "--tail", "0.1"}},
    {"controller_from_a_midi_file", &mono,
     {"--set", "gate=1", "--midi", "{dir}/controller.mid", "-t", "0.3", "--tail", "0"}},
    {"ramp_in_small_blocks", &mono,
     {"--set", "gate=1", "--ramp", "0", "0.3", "freq=100:600", "-b", "100", "-t", "0.3", "--tail", "0"}},
    {"automation_file", &mono, {"--automation", "{dir}/automation.txt", "--tail", "0.1"}},
    {"default_note_at_44100_in_blocks_of_64", &mono, {"--set", "gate=1", "-r", "44100", "-b", "64", "-t", "0.5"}},
    {"pattern_of_gate_and_freq_at_96000_in_blocks_of_1024", &mono,
     {"--automation", "{dir}/pattern.txt", "-r", "96000", "-b", "1024", "--tail", "0.1"}},
    {"random_control_sets_at_44100_in_blocks_of_256", &mono,
     {"--set", "gate=1", "--automation", "{dir}/random.txt", "-r", "44100", "-b", "256", "--tail", "0"}},
    {"controller_one_sweeps_in_blocks_of_64", &mono,
     {"--set", "gate=1", "--set", "Ctrl Value IN (Ctrl 1)=0", "--midi", "{dir}/sweep.mid", "-b", "64", "--tail",
      "0"}},
    {"chords", &poly, {"--midi", "{dir}/chords.mid", "--set", "polyphony=3", "--tail", "0.2"}},
    {"notes_from_the_first_frame", &poly, {"--midi", "{dir}/first_frame.mid", "--tail", "0.1"}},
    {"notes_from_the_first_frame_with_polyphony_set", &poly,
     {"--midi", "{dir}/first_frame.mid", "--set", "polyphony=3", "--tail", "0.1"}},
    {"notes_with_pitch_bend_at_odd_frames", &poly,
     {"--midi", "{dir}/bend.mid", "--set", "Gain=2", "-b", "256", "--tail", "0.1"}},
    {"chord_bend_controller_and_release_at_44100_in_blocks_of_64", &poly,
     {"--midi", "{dir}/chord_bend.mid", "--at", "0.06", "Torque=0.5", "-r", "44100", "-b", "64", "--tail", "0.2"}},
    {"polyphony_and_stealing_at_96000_in_blocks_of_1024", &poly,
     {"--midi", "{dir}/stealing.mid", "--set", "polyphony=2", "-r", "96000", "-b", "1024", "--tail", "0.2"}},
    {"tuning_message", &poly, {"--syx", "{dir}/tuning.syx", "--midi", "{dir}/chords.mid", "--tail", "0.1"}},
    {"factory_sound", &poly, {"--preset", "Glass Pad", "--midi", "{dir}/chords.mid", "--tail", "0.2"}},
    {"effect_fed_noise", &effect,
     {"--input", "{dir}/noise_48000.wav", "--set", "Drive=12", "--at", "0.05", "Tone=2500", "--at", "0.1234",
      "Mix=40"}},
    {"effect_fed_noise_at_44100_in_blocks_of_64", &effect,
     {"--input", "{dir}/noise_44100.wav", "--set", "Drive=30", "--set", "Output=-6", "-r", "44100", "-b", "64"}},
    {"effect_fed_noise_at_96000_in_blocks_of_1024", &effect,
     {"--input", "{dir}/noise_96000.wav", "--ramp", "0", "0.2", "Drive=0:36", "-r", "96000", "-b", "1024"}},
};

// Timed settings of random controls of the mono edition, each within its
// range; the filters' corners stay where the sound stays finite.
std::string random_automation()
{
    // The names are written into the automation lines letter for letter, so their spelling here is
    // what the host receives.
    const struct {
        const char* name;
        double low, high;
    } controls[] = {{"FreqNotch", 100, 1000}, {"Gain", 0, 8},   {"Harhdness", 0.5, 10}, {"High Pass Q", 0.5, 10},
                    {"Low Pass Q", 0.5, 7.9}, {"Q", 0.1, 100},  {"Torque", 0.125, 1},  {"freq", 40, 2000},
                    {"index", 0, 500},        {"ratio", 0, 8}};
    // A fixed seed repeats the same sequence on every run, so a failure can be reproduced. The
    // distribution's exact values may differ between standard libraries, which does no harm: all
    // three forms read the same written file.
    std::mt19937 random(1234u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::ostringstream lines;
    lines.precision(9);
    // Times run 0.01, 0.0471 and so on to 0.4923: 14 times with three settings each, 42 lines. One
    // control can be drawn twice at the same time, so the order of equal-time lines is exercised
    // too.
    for (double seconds = 0.01; seconds < 0.5; seconds += 0.0371)
        for (int c = 0; c < 3; ++c) {
            // One engine serves both the choice of control and its value, so adding a row or a
            // draw changes everything after it. A draw of 0.25 for Gain gives 0 + 0.25 * 8 = 2.
            const auto& control = controls[random() % std::size(controls)];
            lines << seconds << " " << control.name << " " << control.low + unit(random) * (control.high - control.low)
                  << "\n";
        }
    return lines.str();
}

void write_text(const std::string& path, const std::string& text)
{
    write_bytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// Writes every input file once, in the constructor; the tests only read them, so they can share
// one folder and run in any order.
class Fixtures {
public:
    Fixtures()
    {
        // The second time is 5923.2 frames at 48000 Hz, so the event falls between frames and its
        // rounding must agree across the formats.
        write_midi_file(dir / "controller.mid", {{0.05, 0xB0, 1, 10}, {0.1234, 0xB0, 1, 120}});
        // Four keys are down from 0.0731 s to 0.2 s, one more than the polyphony of 3 that the
        // "chords" performance sets.
        write_midi_file(dir / "chords.mid", {{0.02, 0x90, 60, 100}, {0.02, 0x90, 64, 100}, {0.0731, 0x90, 67, 90},
                                             {0.0731, 0x90, 71, 90}, {0.2, 0x80, 60, 0}, {0.25, 0x80, 64, 0},
                                             {0.3, 0x80, 67, 0}, {0.3, 0x80, 71, 0}});
        // Notes at time zero must sound from the very first frame, with no earlier block in which
        // a format could deliver them.
        write_midi_file(dir / "first_frame.mid", {{0.0, 0x90, 60, 100}, {0.0, 0x90, 67, 100}, {0.1, 0x80, 60, 0},
                                                  {0.15, 0x80, 67, 0}});
        // The first bend, 90 * 128 = 11520, lies above the centre of 8192 and comes while one key
        // is held; the second, 30 * 128 = 3840, lies below it and comes while two are.
        write_midi_file(dir / "bend.mid", {{0.0101, 0x90, 57, 100}, {0.0503, 0xE0, 0, 90}, {0.1007, 0x90, 69, 80},
                                           {0.1502, 0xE0, 0, 30}, {0.2, 0x80, 57, 0}, {0.25, 0x80, 69, 0}});
        // Data bytes 0x7F and 0x7F make 16383, the highest bend value.
        write_midi_file(dir / "chord_bend.mid", {{0.0, 0x90, 60, 100}, {0.0, 0x90, 64, 90}, {0.0, 0x90, 67, 80},
                                                 {0.03, 0xE0, 0x7F, 0x7F}, {0.09, 0x80, 64, 0}, {0.1, 0xB0, 1, 30},
                                                 {0.2, 0x80, 60, 0}, {0.2, 0x80, 67, 0}});
        // With a polyphony of 2, key 67 arrives while 60 and 64 are held. At 0.04 s a release and
        // a new strike share one time, so their order matters as well.
        write_midi_file(dir / "stealing.mid", {{0.01, 0x90, 60, 100}, {0.02, 0x90, 64, 100}, {0.03, 0x90, 67, 100},
                                               {0.04, 0x80, 60, 0}, {0.04, 0x90, 72, 100}, {0.05, 0x80, 72, 0},
                                               {0.15, 0x80, 64, 0}, {0.15, 0x80, 67, 0}});
        std::vector<MidiFileEvent> sweep;
        // Values climb by 5 from 0 to 125 at step 25, wrap to 2 at step 26 and end at 67, so the
        // sweep also holds a sudden drop. The last event is at 0.4273 s.
        for (int step = 0; step < 40; ++step) sweep.push_back({0.01 + step * 0.0107, 0xB0, 1, (step * 5) % 128});
        write_midi_file(dir / "sweep.mid", sweep);
        // A scale/octave tuning message, the 1-byte form: every note class
        // moved by its own few cents.
        write_bytes(dir / "tuning.syx", {0xF0, 0x7E, 0x7F, 0x08, 0x08, 0x03, 0x7F, 0x7F, 0x40, 0x41, 0x42,
                                         0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0xF7});
        write_text(dir / "automation.txt", "0 gate 1\n0.05 freq 440\n0.1234 Low Pass Freq 0.3\n0.2 gate 0\n");
        // freq and gate change together at 0.17 s and 0.255 s, once with the gate closing and once
        // with it opening.
        write_text(dir / "pattern.txt", "0 freq 220\n0 gate 1\n0.085 freq 330.5\n0.17 freq 440.25\n0.17 gate 0\n"
                                        "0.255 freq 97\n0.255 gate 1\n0.34 gate 0\n");
        write_text(dir / "random.txt", random_automation());
        // A quarter of a second at each rate, 11025, 12000 or 24000 frames, which outlasts the
        // latest timed change in the effect's performances, the end of the ramp at 0.2 s.
        for (const int rate : {44100, 48000, 96000})
            write_sound(dir / ("noise_" + std::to_string(rate) + ".wav"), rate,
                        white_noise(2, static_cast<size_t>(rate) / 4, 7).samples);
    }
    // Members are initialised before the constructor's body runs, so the folder exists by the
    // first write although it is declared below.
    TempDir dir;
};

Fixtures& fixtures()
{
    // Built at the first call, inside a running test, and destroyed at normal exit, which removes
    // the folder.
    static Fixtures instance;
    return instance;
}

class EveryFormat : public testing::TestWithParam<Performance> {};

// Renders one performance three times and takes the VST output as the reference for the other two.
TEST_P(EveryFormat, GivesTheSameSamples)
{
    const Performance& p = GetParam();
    TempDir out;
    // Float output keeps the samples from being rounded to integers, which could hide small
    // differences between the formats.
    std::vector<std::string> arguments{"-q", "-f", "float"};
    for (std::string argument : p.arguments) {
        // Only the first "{dir}" in an argument is replaced, and 5 is its length: "{dir}/bend.mid"
        // becomes the folder's path followed by "/bend.mid". The loop copies each argument because
        // the parameter is const.
        const size_t at = argument.find("{dir}");
        if (at != std::string::npos) argument.replace(at, 5, fixtures().dir.path().string());
        arguments.push_back(argument);
    }
    // The plug-in choice comes first and the output file last. A failed run is reported with
    // EXPECT, since ASSERT needs a function returning void and this one returns the sound.
    const auto render = [&](const std::vector<std::string>& choice, const std::string& file) {
        std::vector<std::string> command = choice;
        command.insert(command.end(), arguments.begin(), arguments.end());
        command.push_back(out / file);
        const RunResult result = run_host(command);
        EXPECT_EQ(result.status, 0) << file << ": " << result.err;
        return read_sound(out / file);
    };
    const Sound vst = render({"-m", p.plugin->vst}, "vst.wav");
    const Sound lv2 = render({"--lv2", p.plugin->lv2}, "lv2.wav");
    const Sound clap = render({"-m", p.plugin->clap}, "clap.wav");
    ASSERT_EQ(vst.channels, 2);
    ASSERT_GT(vst.frames(), 0);
    // Three silent renders would be equal too, so the reference must be audible in its first
    // channel.
    EXPECT_GT(rms(vst.samples[0], 0, vst.frames()), 0.01);
    for (const auto& [format, other] : {std::pair<const char*, const Sound*>{"LV2", &lv2}, {"CLAP", &clap}}) {
        ASSERT_EQ(other->channels, 2) << format;
        // Equal lengths are required before the loops, which index both sounds by the reference's
        // frame count.
        ASSERT_EQ(other->frames(), vst.frames()) << format;
        // The comparison is exact, without tolerance, and a NaN fails even when both sides have
        // it. ASSERT stops at the first difference, which names the frame where the forms part.
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < static_cast<size_t>(vst.frames()); ++i)
                ASSERT_EQ(other->samples[c][i], vst.samples[c][i]) << format << ", channel " << c << ", frame " << i;
    }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(EditionsAndEffect, EveryFormat, testing::ValuesIn(performances),
                         [](const testing::TestParamInfo<Performance>& each) { return std::string(each.param.name); });

}  // namespace
