// Both editions render from the same command as a VST module and as an LV2
// plug-in, and the two forms give the same samples: control values are
// passed in the controls' own units in both, and blocks are split at every
// event, so that an event lands on the same frame whichever way the format
// delivers it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host_run.h"

namespace {

// One row of the test table. The name becomes the last part of the gtest name, so it must be
// unique among the rows and hold only letters, digits and underscores.
struct Performance {
    const char* name;
    const char* module;  // the VST form
    const char* uri;     // the LV2 form
    std::vector<std::string> arguments;  // "{dir}" is the fixtures' folder
};

// gtest finds this through the namespace of Performance and prints the row's name in failure
// messages; without it the object would be dumped as raw bytes.
void PrintTo(const Performance& p, std::ostream* out) { *out << p.name; }

const char* const mono = "urn:orvek:Morvandel_42qx";
const char* const poly = "urn:orvek:Morvandel_42qx_Poly";

const Performance performances[] = {
    {"held_note_with_settings", ORVEK_MODULE_PATH, mono,
     {"--set", "freq=330", "--set", "gate=1", "--set", "Gain=4", "--set", "Torque=0.625", "--at", "0.1",
      "High Pass Q=2.345", "--at", "0.25", "gate=0", "-t", "0.4", "--tail", "0.1"}},
    {"controller_from_a_midi_file", ORVEK_MODULE_PATH, mono,
     {"--set", "gate=1", "--midi", "{dir}/controller.mid", "-t", "0.3", "--tail", "0"}},
    {"ramp_in_small_blocks", ORVEK_MODULE_PATH, mono,
     {"--set", "gate=1", "--ramp", "0", "0.3", "freq=100:600", "-b", "100", "-t", "0.3", "--tail", "0"}},
    {"automation_file", ORVEK_MODULE_PATH, mono, {"--automation", "{dir}/automation.txt", "--tail", "0.1"}},
    {"chords", POLY_EDITION_PATH, poly, {"--midi", "{dir}/chords.mid", "--set", "polyphony=3", "--tail", "0.2"}},
    {"notes_from_the_first_frame", POLY_EDITION_PATH, poly, {"--midi", "{dir}/first_frame.mid", "--tail", "0.1"}},
    {"notes_from_the_first_frame_with_polyphony_set", POLY_EDITION_PATH, poly,
     {"--midi", "{dir}/first_frame.mid", "--set", "polyphony=3", "--tail", "0.1"}},
    {"notes_with_pitch_bend_at_odd_frames", POLY_EDITION_PATH, poly,
     {"--midi", "{dir}/bend.mid", "--set", "Gain=2", "-b", "256", "--tail", "0.1"}},
};

class Fixtures {
public:
    Fixtures()
    {
        // 0xB0 is a control change on the first MIDI channel: controller 1 goes to 10, then to
        // 120.
        write_midi_file(dir / "controller.mid", {{0.05, 0xB0, 1, 10}, {0.1234, 0xB0, 1, 120}});
        // Notes 67 and 71 start while 60 and 64 are still held, so four notes sound together from
        // 0.0731 to 0.2 seconds. The row using this file sets polyphony to 3, one fewer than the
        // notes held.
        write_midi_file(dir / "chords.mid", {{0.02, 0x90, 60, 100}, {0.02, 0x90, 64, 100}, {0.0731, 0x90, 67, 90},
                                             {0.0731, 0x90, 71, 90}, {0.2, 0x80, 60, 0}, {0.25, 0x80, 64, 0},
                                             {0.3, 0x80, 67, 0}, {0.3, 0x80, 71, 0}});
        write_midi_file(dir / "first_frame.mid", {{0.0, 0x90, 60, 100}, {0.0, 0x90, 67, 100}, {0.1, 0x80, 60, 0},
                                                  {0.15, 0x80, 67, 0}});
        // 0xE0 is pitch bend, low seven bits first: 0, 90 makes 90 * 128 = 11520, above the centre
        // of 8192, and 0, 30 makes 3840, below it.
        write_midi_file(dir / "bend.mid", {{0.0101, 0x90, 57, 100}, {0.0503, 0xE0, 0, 90}, {0.1007, 0x90, 69, 80},
                                           {0.1502, 0xE0, 0, 30}, {0.2, 0x80, 57, 0}, {0.25, 0x80, 69, 0}});
        const std::string automation = "0 gate 1\n0.05 freq 440\n0.1234 Low Pass Freq 0.3\n0.2 gate 0\n";
        write_bytes(dir / "automation.txt", std::vector<unsigned char>(automation.begin(), automation.end()));
    }
    TempDir dir;
};

// Built on first use and shared by the rows that name "{dir}"; the folder is removed when the test
// process exits normally.
Fixtures& fixtures()
{
    static Fixtures instance;
    return instance;
}

class BothFormats : public testing::TestWithParam<Performance> {};

TEST_P(BothFormats, GiveTheSameSamples)
{
    const Performance& p = GetParam();
    TempDir out;
    std::vector<std::string> arguments{"-q", "-f", "float"};
    for (std::string argument : p.arguments) {
        // Only the first "{dir}" in an argument is replaced; 5 is its length. The loop works on a
        // copy because the table is const.
        const size_t at = argument.find("{dir}");
        if (at != std::string::npos) argument.replace(at, 5, fixtures().dir.path().string());
        arguments.push_back(argument);
    }
    // Both runs get identical arguments between the plug-in choice and the output path, so a
    // difference in the samples comes from the format.
    const auto render = [&](const std::vector<std::string>& choice, const std::string& file) {
        std::vector<std::string> command = choice;
        command.insert(command.end(), arguments.begin(), arguments.end());
        command.push_back(out / file);
        return run_host(command);
    };
    const RunResult vst = render({"-m", p.module}, "vst.wav");
    const RunResult lv2 = render({"--lv2", p.uri}, "lv2.wav");
    ASSERT_EQ(vst.status, 0) << vst.err;
    ASSERT_EQ(lv2.status, 0) << lv2.err;

    const Sound a = read_sound(out / "vst.wav"), b = read_sound(out / "lv2.wav");
    ASSERT_EQ(a.channels, 2);
    ASSERT_EQ(b.channels, 2);
    ASSERT_GT(a.frames(), 0);
    // Two silent files would also be equal, so the first channel must carry a signal.
    EXPECT_GT(rms(a.samples[0], 0, a.frames()), 0.01);
    ASSERT_EQ(a.frames(), b.frames());
    // The comparison is exact, with no tolerance. ASSERT stops at the first mismatch, so the
    // message gives the earliest differing frame of that channel.
    for (int c = 0; c < 2; ++c)
        for (long long i = 0; i < a.frames(); ++i)
            ASSERT_EQ(a.samples[static_cast<size_t>(c)][static_cast<size_t>(i)],
                      b.samples[static_cast<size_t>(c)][static_cast<size_t>(i)])
                << "channel " << c << ", frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Editions, BothFormats, testing::ValuesIn(performances),
                         [](const testing::TestParamInfo<Performance>& each) { return std::string(each.param.name); });

}  // namespace
