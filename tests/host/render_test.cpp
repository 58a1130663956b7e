// What orvek-render writes: the sound of the real module with its parameter
// changes and MIDI at their sample positions, the file formats, the summary
// and the picture.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "host_run.h"

namespace {

constexpr int rate = 48000;

TEST(Render, DefaultLengthAndTailAtTheGivenRate)
{
    TempDir dir;
    const RunResult result = run_host({"--set", "gate=1", "-r", "48000", dir / "a.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Sound sound = read_sound(dir / "a.wav");
    EXPECT_EQ(sound.rate, rate);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    EXPECT_EQ(sound.frames(), 3 * rate);  // 2 s playing time, 1 s tail
    EXPECT_GT(rms(sound.samples[0], 0, sound.frames()), 0.01);
    EXPECT_GT(rms(sound.samples[1], 0, sound.frames()), 0.01);
}

TEST(Render, SilentWithoutAGate)
{
    TempDir dir;
    ASSERT_EQ(run_host({"-f", "float", "-t", "0.5", dir / "a.wav"}).status, 0);
    const Sound sound = read_sound(dir / "a.wav");
    EXPECT_EQ(first_above(sound.samples[0], 0.0f), -1);
}

// A note starts exactly at its sample although 0.5 s is not a whole number of
// 512-frame blocks: the block is split there.
TEST(Render, TimedChangeTakesEffectAtItsSample)
{
    TempDir dir;
    const RunResult result =
        run_host({"-f", "float", "-b", "512", "--at", "0.5", "gate=1", "--at", "1", "gate=0", dir / "a.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("2 parameter changes"), std::string::npos) << result.out;
    const Sound sound = read_sound(dir / "a.wav");
    EXPECT_EQ(sound.frames(), 2 * rate);  // the last change at 1 s, then the 1 s tail
    const long long onset = first_above(sound.samples[0], 0.0f);
    EXPECT_GE(onset, rate / 2);
    EXPECT_LE(onset, rate / 2 + 2);
    // The gate closes at 1 s; the release has faded by the end.
    EXPECT_GT(rms(sound.samples[0], rate / 2 + 2400, rate), 1e-3);
    EXPECT_LT(rms(sound.samples[0], 2 * rate - 4800, 2 * rate), rms(sound.samples[0], rate / 2 + 2400, rate) * 0.05);
}

TEST(Render, ControllerOneFromAMidiFileAtItsTime)
{
    TempDir dir;
    // Controller 1 at 0 sets the level fed into the filters to nothing.
    write_midi_file(dir / "cc.mid", {{1.0, 0xB0, 1, 0}});
    const RunResult result =
        run_host({"-f", "float", "--set", "gate=1", "--midi", dir / "cc.mid", "--length", "2", "--tail", "0", dir / "a.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("1 MIDI message"), std::string::npos) << result.out;
    const Sound sound = read_sound(dir / "a.wav");
    const double before = rms(sound.samples[0], rate / 2, rate);
    const double after = rms(sound.samples[0], rate + rate / 2, 2 * rate);
    EXPECT_GT(before, 0.01);
    EXPECT_LT(after, before * 0.01);
}

TEST(Render, MidiNotesReachAModuleWithVoicesAtTheirSamples)
{
    TempDir dir;
    write_midi_file(dir / "note.mid", {{0.25, 0x90, 69, 100}, {0.75, 0x80, 69, 0}});
    const RunResult result = run_host({"-m", POLY_MODULE_PATH, "-f", "float", "--midi", dir / "note.mid", dir / "a.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Sound sound = read_sound(dir / "a.wav");
    EXPECT_EQ(sound.frames(), rate * 7 / 4);
    const long long onset = first_above(sound.samples[0], 0.0f);
    EXPECT_GE(onset, rate / 4);
    EXPECT_LE(onset, rate / 4 + 2);
    EXPECT_GT(rms(sound.samples[0], rate / 4, rate / 2), 0.1);
}

TEST(Render, FlacSixteenBitAndFloatWav)
{
    TempDir dir;
    ASSERT_EQ(run_host({"--set", "gate=1", "-t", "0.2", "-f", "16", dir / "a.flac"}).status, 0);
    EXPECT_EQ(read_sound(dir / "a.flac").format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    ASSERT_EQ(run_host({"--set", "gate=1", "-t", "0.2", "-f", "float", dir / "a.wav"}).status, 0);
    EXPECT_EQ(read_sound(dir / "a.wav").format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
}

TEST(Render, SummaryGivesLevelsNonFiniteSamplesAndSpeed)
{
    TempDir dir;
    const RunResult result = run_host({"--set", "gate=1", "-t", "0.5", dir / "a.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    for (const char* words : {"rendered 1.500 s at 48000 Hz to ", "peak L -", " dBFS, R -", "RMS L -",
                              "non-finite samples 0", "x real time"})
        EXPECT_NE(result.out.find(words), std::string::npos) << words << " in\n" << result.out;
}

TEST(Render, QuietPrintsNothing)
{
    TempDir dir;
    const RunResult result = run_host({"-q", "--set", "Gain=100", "-t", "0.1", dir / "a.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
}

TEST(Render, PictureIsAPngOfTheRender)
{
    TempDir dir;
    const RunResult result = run_host({"--set", "gate=1", "-t", "0.5", "--plot", dir / "a.png", dir / "a.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    cairo_surface_t* picture = cairo_image_surface_create_from_png((dir / "a.png").c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(picture), 1200);
    EXPECT_GT(cairo_image_surface_get_height(picture), 600);
    cairo_surface_destroy(picture);
}

TEST(Render, PictureWithoutASoundFile)
{
    TempDir dir;
    ASSERT_EQ(run_host({"--set", "gate=1", "-t", "0.2", "--plot", dir / "a.png"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "a.png"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(Render, FailedRenderKeepsThePreviousFile)
{
    TempDir dir;
    write_bytes(dir / "a.wav", {'o', 'l', 'd'});
    const RunResult result = run_host({"--at", "0.1", "Gain=loud", dir / "a.wav"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_bytes(dir / "a.wav"), (std::vector<unsigned char>{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(Render, ListDescribesTheModule)
{
    const RunResult result = run_host({"--list"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Without --module, the module built beside the host.
    EXPECT_NE(result.out.find("module:         " + std::filesystem::canonical(ORVEK_MODULE_PATH).string() + "\n"),
              std::string::npos)
        << result.out;
    for (const char* words : {"name:           Morvandel_42qx", "unique id:      0x5a3379e3 (1513322979)",
                              "audio:          0 inputs, 2 outputs", "MIDI channels:  16 in, 0 out",
                              "flags:          replacing chunks (0x30)", "state chunk:    64 bytes", "parameters:     16",
                              "   13  gate ", "   15  ratio "})
        EXPECT_NE(result.out.find(words), std::string::npos) << words << " in\n" << result.out;
    EXPECT_EQ(listed_display(result.out, "Ctrl Value IN (Ctrl 1)"), "60");
    EXPECT_EQ(listed_display(result.out, "Gain"), "0.17");
    EXPECT_EQ(listed_display(result.out, "freq"), "200");
    EXPECT_EQ(result.out.find("synth"), std::string::npos);
}

TEST(Render, SetInOwnUnitsAndNormalised)
{
    const RunResult own = run_host({"--set", "Gain=4", "--list"});
    EXPECT_EQ(listed_display(own.out, "Gain"), "4") << own.out;
    EXPECT_NE(own.out.find("lin    0.500000"), std::string::npos) << own.out;
    const RunResult normalised = run_host({"--set-normalized", "2=0.25", "--list"});
    EXPECT_EQ(listed_display(normalised.out, "Gain"), "2") << normalised.out;
    const RunResult other_case = run_host({"--set", "GAIN=4", "--list"});
    EXPECT_EQ(listed_display(other_case.out, "Gain"), "4") << other_case.out;
    const RunResult by_index = run_host({"--set", "2=4", "--list"});
    EXPECT_EQ(listed_display(by_index.out, "Gain"), "4") << by_index.out;
}

}  // namespace
