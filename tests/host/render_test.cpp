// What orvek-render writes: the sound of the real module with its parameter
// changes and MIDI at their sample positions, the file formats, the summary
// and the picture.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host_run.h"

namespace {

// Turns seconds into frame positions in the checks below. Most renders pass no -r, so they also
// rely on the host's default rate being 48000.
constexpr int rate = 48000;

TEST(Render, DefaultLengthAndTailAtTheGivenRate)
{
    TempDir dir;
    // Neither -t nor --tail is given, so the length checked below is the host's default; so is the
    // 24-bit sample format.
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
    // A float file keeps even the faintest sample, which an integer format could round to zero.
    ASSERT_EQ(run_host({"-f", "float", "-t", "0.5", dir / "a.wav"}).status, 0);
    const Sound sound = read_sound(dir / "a.wav");
    // With a threshold of 0 any sample other than zero counts as sound, and -1 means that none was
    // found.
    EXPECT_EQ(first_above(sound.samples[0], 0.0f), -1);
}

// A note starts exactly at its sample although 0.5 s is not a whole number of
// 512-frame blocks: the block is split there.
TEST(Render, TimedChangeTakesEffectAtItsSample)
{
    TempDir dir;
    // 0.5 s is frame 24000, which is 46 blocks of 512 and 448 frames more. Without the split the
    // gate would open at a block boundary, 448 frames early or 64 late.
    const RunResult result =
        run_host({"-f", "float", "-b", "512", "--at", "0.5", "gate=1", "--at", "1", "gate=0", dir / "a.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("2 parameter changes"), std::string::npos) << result.out;
    const Sound sound = read_sound(dir / "a.wav");
    EXPECT_EQ(sound.frames(), 2 * rate);  // the last change at 1 s, then the 1 s tail
    const long long onset = first_above(sound.samples[0], 0.0f);
    EXPECT_GE(onset, rate / 2);
    // Allows two frames, since the first samples after the gate opens may still be zero.
    EXPECT_LE(onset, rate / 2 + 2);
    // The gate closes at 1 s; the release has faded by the end.
    EXPECT_GT(rms(sound.samples[0], rate / 2 + 2400, rate), 1e-3);
    // Compares the last 0.1 s, frames 91200 to 96000, with the held note from frame 26400 to
    // 48000, which leaves out the first 50 ms after the onset. A twentieth is about 26 dB down.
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
    // The controller arrives at 1 s. The level is measured over the half second before it and from
    // 1.5 s on, which gives the filters half a second to ring out.
    const double before = rms(sound.samples[0], rate / 2, rate);
    const double after = rms(sound.samples[0], rate + rate / 2, 2 * rate);
    EXPECT_GT(before, 0.01);
    // A hundredth of the level is 40 dB down.
    EXPECT_LT(after, before * 0.01);
}

TEST(Render, MidiNotesReachAModuleWithVoicesAtTheirSamples)
{
    TempDir dir;
    // Note-on for key 69 at velocity 100, then its note-off. No gate is set in this test, so any
    // sound must come from the MIDI note.
    write_midi_file(dir / "note.mid", {{0.25, 0x90, 69, 100}, {0.75, 0x80, 69, 0}});
    const RunResult result = run_host({"-m", POLY_MODULE_PATH, "-f", "float", "--midi", dir / "note.mid", dir / "a.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Sound sound = read_sound(dir / "a.wav");
    // The last event at 0.75 s and the 1 s tail make 1.75 s, or 84000 frames.
    EXPECT_EQ(sound.frames(), rate * 7 / 4);
    const long long onset = first_above(sound.samples[0], 0.0f);
    // 0.25 s is frame 12000; the onset may fall there or up to two frames later.
    EXPECT_GE(onset, rate / 4);
    EXPECT_LE(onset, rate / 4 + 2);
    EXPECT_GT(rms(sound.samples[0], rate / 4, rate / 2), 0.1);
}

TEST(Render, FlacSixteenBitAndFloatWav)
{
    TempDir dir;
    // The container follows from the extension here, and "16" chooses only the sample format
    // inside it.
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
    // The fragments leave out figures that depend on the sound or the machine. The minus sign in
    // "peak L -" and "R -" still demands levels below full scale. The 1.500 s are 0.5 s of playing
    // and the default 1 s tail.
    for (const char* words : {"rendered 1.500 s at 48000 Hz to ", "peak L -", " dBFS, R -", "RMS L -",
                              "non-finite samples 0", "x real time"})
        EXPECT_NE(result.out.find(words), std::string::npos) << words << " in\n" << result.out;
}

TEST(Render, QuietPrintsNothing)
{
    TempDir dir;
    // 100 is beyond Gain's listed range of 0 to 8, yet the run must succeed with nothing on either
    // stream.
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
    // When a file cannot be read, cairo returns a surface in an error state and not a null
    // pointer, so the status is checked before the size.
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
    // The picture is the only entry, so the run left neither a sound file nor a temporary one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(Render, FailedRenderKeepsThePreviousFile)
{
    TempDir dir;
    write_bytes(dir / "a.wav", {'o', 'l', 'd'});
    // "loud" is no value for Gain, so the run fails with status 1. The old file must survive this
    // unchanged, with nothing left beside it.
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
    // The fragments include the column spacing, so a change to the layout of the listing fails
    // here too. The 64 bytes of state are 16 parameters of 4 bytes each.
    for (const char* words : {"name:           Morvandel_42qx", "unique id:      0x5a3379e3 (1513322979)",
                              "audio:          0 inputs, 2 outputs", "MIDI channels:  16 in, 0 out",
                              "flags:          replacing chunks (0x30)", "state chunk:    64 bytes", "parameters:     16",
                              "   13  gate ", "   15  ratio "})
        EXPECT_NE(result.out.find(words), std::string::npos) << words << " in\n" << result.out;
    EXPECT_EQ(listed_display(result.out, "Ctrl Value IN (Ctrl 1)"), "60");
    EXPECT_EQ(listed_display(result.out, "Gain"), "0.17");
    EXPECT_EQ(listed_display(result.out, "freq"), "200");
    // npos means the word appears nowhere in the listing.
    EXPECT_EQ(result.out.find("synth"), std::string::npos);
}

TEST(Render, SetInOwnUnitsAndNormalised)
{
    const RunResult own = run_host({"--set", "Gain=4", "--list"});
    EXPECT_EQ(listed_display(own.out, "Gain"), "4") << own.out;
    // The listing also gives the normalised value: 4 in the range 0 to 8 is 0.5.
    EXPECT_NE(own.out.find("lin    0.500000"), std::string::npos) << own.out;
    // --set-normalized takes a share of the range: 0.25 of 0 to 8 is 2. The 2 before the sign is
    // Gain's index, not a value.
    const RunResult normalised = run_host({"--set-normalized", "2=0.25", "--list"});
    EXPECT_EQ(listed_display(normalised.out, "Gain"), "2") << normalised.out;
    // Names match whatever their case, and below a number in place of a name is taken as the
    // index.
    const RunResult other_case = run_host({"--set", "GAIN=4", "--list"});
    EXPECT_EQ(listed_display(other_case.out, "Gain"), "4") << other_case.out;
    const RunResult by_index = run_host({"--set", "2=4", "--list"});
    EXPECT_EQ(listed_display(by_index.out, "Gain"), "4") << by_index.out;
}

// The whole of standard output must be one JSON document: parse throws on any other text around
// it, and the exception fails the test.
nlohmann::json summary_of(const RunResult& result) { return nlohmann::json::parse(result.out); }

// Counts changes of sign from `from` up to, not including, `to`, comparing each sample with the
// one before it. Zero counts as not negative, so -1, 0, 1 is one crossing and not two.
long long zero_crossings(const std::vector<float>& samples, long long from, long long to)
{
    long long count = 0;
    for (long long i = from + 1; i < to; ++i)
        if ((samples[static_cast<size_t>(i - 1)] < 0.0f) != (samples[static_cast<size_t>(i)] < 0.0f)) ++count;
    return count;
}

// The README's first example: the note is held for two seconds, then the
// tail carries its release.
TEST(Render, NoteForTwoSecondsAndItsTail)
{
    TempDir dir;
    // The closing gate at 2 s is the last event, so the default tail of 1 s ends the file at 3 s.
    ASSERT_EQ(run_host({"-q", "-f", "float", "--set", "freq=330", "--set", "gate=1", "--at", "2", "gate=0", dir / "a.wav"}).status, 0);
    const Sound sound = read_sound(dir / "a.wav");
    EXPECT_EQ(sound.frames(), 3 * rate);
    const double held = rms(sound.samples[0], rate, 2 * rate);
    EXPECT_GT(held, 0.01);
    // Measured from 2.5 s, half a second into the release.
    EXPECT_LT(rms(sound.samples[0], 5 * rate / 2, 3 * rate), held * 0.05);
}

// A sample that is not finite is 0 in a file of integers and counted; one
// beyond full scale is clipped and counted; a float file keeps both.
TEST(Render, SamplesThatDoNotFitAnIntegerFile)
{
    TempDir dir;
    // JSON goes to standard output and the warning to standard error, so both can be checked from
    // one run.
    const RunResult result = run_host({"--json", "-m", FIXTURE_ODD_SAMPLES_PATH, "-t", "0.01", "--tail", "0", "-f", "16", dir / "a.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Sound sound = read_sound(dir / "a.wav");
    // The float render below shows what the module puts out first: not a number, an infinity, then
    // 2. The first two become 0 here.
    EXPECT_EQ(sound.samples[0][0], 0.0f);
    EXPECT_EQ(sound.samples[0][1], 0.0f);
    // The largest 16-bit value is 32767 of 32768, so clipping at the top stops just short of 1,
    // while at the bottom it reaches -1 exactly.
    EXPECT_EQ(sound.samples[0][2], 32767.0f / 32768.0f);
    EXPECT_EQ(sound.samples[0][3], -1.0f);
    EXPECT_EQ(sound.samples[0][4], 0.25f);
    const nlohmann::json summary = summary_of(result);
    EXPECT_EQ(summary["non_finite_samples"], 2);
    EXPECT_EQ(summary["non_finite_written_as_zero"], 2);
    // These are samples 2 and 3; samples 0 and 1 are counted as non-finite and not as clipped as
    // well.
    EXPECT_EQ(summary["clipped_samples"], 2);
    EXPECT_NE(result.err.find("warning: the plug-in produced 2 non-finite samples, written as 0 in the 16-bit WAV file"),
              std::string::npos) << result.err;

    ASSERT_EQ(run_host({"-q", "-m", FIXTURE_ODD_SAMPLES_PATH, "-t", "0.01", "--tail", "0", "-f", "float", dir / "b.wav"}).status, 0);
    const Sound floats = read_sound(dir / "b.wav");
    // Not-a-number is unequal even to itself, so EXPECT_EQ could not test for it.
    EXPECT_TRUE(std::isnan(floats.samples[0][0]));
    EXPECT_TRUE(std::isinf(floats.samples[0][1]));
    EXPECT_EQ(floats.samples[0][2], 2.0f);
}

TEST(Render, FormatsByExtensionAndOption)
{
    // With no option the container follows the extension and the samples get its default format.
    // "sound" has no extension, so its option names both, as "caf,float".
    const struct {
        const char* file;
        std::vector<std::string> options;
        int format;
    } formats[] = {
        {"a.wav", {}, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"a.wav", {"-f", "32"}, SF_FORMAT_WAV | SF_FORMAT_PCM_32},
        {"a.rf64", {"-f", "float"}, SF_FORMAT_RF64 | SF_FORMAT_FLOAT},
        {"a.aiff", {"-f", "16"}, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"a.caf", {}, SF_FORMAT_CAF | SF_FORMAT_PCM_24},
        {"a.ogg", {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"a.flac", {"-f", "16"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"sound", {"-f", "caf,float"}, SF_FORMAT_CAF | SF_FORMAT_FLOAT},
    };
    for (const auto& f : formats) {
        // A fresh folder for each row, since a.wav comes up twice and the second must not find the
        // first.
        TempDir dir;
        std::vector<std::string> arguments{"-q", "--set", "gate=1", "-t", "0.2", "--tail", "0"};
        arguments.insert(arguments.end(), f.options.begin(), f.options.end());
        arguments.push_back(dir / f.file);
        ASSERT_EQ(run_host(arguments).status, 0) << f.file;
        const Sound sound = read_sound(dir / f.file);
        EXPECT_EQ(sound.format, f.format) << f.file;
        // 0.2 s is 9600 frames in every format, Vorbis included.
        EXPECT_EQ(sound.frames(), rate / 5) << f.file;
        // Vorbis is lossy, so the sound is checked by its level and not sample by sample.
        EXPECT_GT(rms(sound.samples[0], 0, sound.frames()), 0.01) << f.file;
    }
}

TEST(Render, GainAndNormalizeScaleTheSamples)
{
    TempDir dir;
    // Loudness is measured over blocks of 400 ms, so the note has to last longer than one block
    // for an integrated value.
    const std::vector<std::string> note{"-f", "float", "--set", "gate=1", "-t", "0.6", "--tail", "0"};
    // Both insertions go to the front, so the order becomes --json, the note, the options under
    // test, the file.
    const auto with = [&](std::vector<std::string> more, const std::string& file) {
        more.insert(more.begin(), note.begin(), note.end());
        more.insert(more.begin(), "--json");
        more.push_back(dir / file);
        return run_host(more);
    };
    const RunResult plain = with({}, "plain.wav");
    // A gain of -6.0206 dB is a factor of 10^(-6.0206 / 20), which is 0.5.
    const RunResult half = with({"--gain", "-6.0206"}, "half.wav");
    const RunResult normalized = with({"--normalize", "-3"}, "normalized.wav");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(half.status, 0) << half.err;
    ASSERT_EQ(normalized.status, 0) << normalized.err;
    const Sound a = read_sound(dir / "plain.wav"), b = read_sound(dir / "half.wav");
    ASSERT_EQ(a.frames(), b.frames());
    // Every 97th sample is compared, which spreads the checks over the whole sound without testing
    // each frame.
    for (long long i = 0; i < a.frames(); i += 97) EXPECT_NEAR(b.samples[0][static_cast<size_t>(i)], a.samples[0][static_cast<size_t>(i)] * 0.5, 1e-6);

    const nlohmann::json loud = summary_of(plain), quiet = summary_of(half), level = summary_of(normalized);
    // Loudness moves by as many decibels as the gain.
    EXPECT_NEAR(quiet["integrated_lufs"].get<double>(), loud["integrated_lufs"].get<double>() - 6.0206, 0.01);
    // Starts below any level that could occur, so the loop ends with the louder channel's peak.
    double highest = -1000.0;
    for (const auto& channel : level["channels"]) highest = std::max(highest, channel["peak_dbfs"].get<double>());
    EXPECT_NEAR(highest, -3.0, 1e-3);
    // One gain serves both channels and is set by the louder one: if its peak were at -10 dBFS,
    // the gain would be -3 - (-10) = 7 dB.
    EXPECT_NEAR(level["gain_db"].get<double>(), -3.0 - std::max(loud["channels"][0]["peak_dbfs"].get<double>(),
                                                                  loud["channels"][1]["peak_dbfs"].get<double>()), 1e-3);
}

TEST(Render, JsonSummary)
{
    TempDir dir;
    const RunResult result = run_host({"--json", "--set", "gate=1", "-t", "0.5", "--plot", dir / "a.png", dir / "a.flac"});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json s = summary_of(result);
    EXPECT_EQ(s["plugin"]["name"], "Morvandel_42qx");
    EXPECT_EQ(s["plugin"]["format"], "VST 2.4");
    EXPECT_EQ(s["output"], dir / "a.flac");
    EXPECT_EQ(s["output_format"], "24-bit FLAC");
    EXPECT_EQ(s["picture"], dir / "a.png");
    EXPECT_EQ(s["sample_rate"], rate);
    // 0.5 s of playing and the default 1 s tail are 72000 frames.
    EXPECT_EQ(s["frames"], 3 * rate / 2);
    EXPECT_EQ(s["channels"].size(), 2u);
    EXPECT_LT(s["channels"][0]["peak_dbfs"].get<double>(), 0.0);
    // The RMS of a signal is below its peak unless every sample has the same magnitude.
    EXPECT_LT(s["channels"][1]["rms_dbfs"].get<double>(), s["channels"][1]["peak_dbfs"].get<double>());
    EXPECT_LT(s["integrated_lufs"].get<double>(), 0.0);
    // The true peak lies between the samples, so never below their peak.
    EXPECT_GE(s["true_peak_dbtp"].get<double>(), s["channels"][0]["peak_dbfs"].get<double>() - 1e-6);
    EXPECT_EQ(s["silent"], false);
    // A value given with --set holds from the start and is not counted as a change.
    EXPECT_EQ(s["events"]["parameter_changes"], 0);

    // No gate is set, so the render is silent. Silence has no finite level in decibels and JSON
    // has no infinity, so the levels are null.
    const RunResult silent = run_host({"--json", "-t", "0.5", dir / "b.wav"});
    ASSERT_EQ(silent.status, 0) << silent.err;
    const nlohmann::json quiet = summary_of(silent);
    EXPECT_EQ(quiet["silent"], true);
    EXPECT_TRUE(quiet["integrated_lufs"].is_null());
    EXPECT_TRUE(quiet["channels"][0]["peak_dbfs"].is_null());
}

TEST(Render, RampMovesAParameterInSteps)
{
    TempDir dir;
    // The ramp lasts 48000 frames, or 93.75 steps of 512: the steps at 0, 512 and so on up to
    // 47616 are 94 changes, and the final value at 1.5 s makes 95.
    const RunResult result = run_host({"-f", "float", "--set", "gate=1", "--set", "freq=100", "--ramp", "0.5", "1.5",
                                       "freq=100:1000", "-t", "2", "--tail", "0", dir / "a.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Steps every 512 frames from 0.5 s, and the last value at 1.5 s.
    EXPECT_NE(result.out.find("95 parameter changes"), std::string::npos) << result.out;
    const Sound sound = read_sound(dir / "a.wav");
    // Two stretches of 0.4 s each, one before the ramp at 100 Hz and one after it at 1000 Hz. Both
    // begin 0.1 s late, to miss the attack and the end of the ramp.
    const long long before = zero_crossings(sound.samples[0], rate / 10, rate / 2);
    const long long after = zero_crossings(sound.samples[0], 3 * rate / 2 + rate / 10, 2 * rate);
    // Ten times the frequency should give about ten times the crossings; six leaves room for
    // crossings that come from the shape of the wave.
    EXPECT_GT(after, before * 6);
}

TEST(Render, AutomationFileActsAsTheSameAtOptions)
{
    TempDir dir;
    // Each line is a time, a name and a value. A name may contain spaces, as "High Pass Q" does,
    // so the value is the last word. A # starts a comment on its own line or after a value.
    const std::string text = "# a short phrase\n0.1 gate 1\n0.2 High Pass Q 2.5\n0.25 freq 300 # up\n0.4 gate 0\n";
    write_bytes(dir / "phrase.txt", std::vector<unsigned char>(text.begin(), text.end()));
    ASSERT_EQ(run_host({"-q", "-f", "float", "--automation", dir / "phrase.txt", dir / "a.wav"}).status, 0);
    ASSERT_EQ(run_host({"-q", "-f", "float", "--at", "0.1", "gate=1", "--at", "0.2", "High Pass Q=2.5", "--at", "0.25",
                        "freq=300", "--at", "0.4", "gate=0", dir / "b.wav"}).status, 0);
    const Sound a = read_sound(dir / "a.wav"), b = read_sound(dir / "b.wav");
    // The last change at 0.4 s and the 1 s tail make 1.4 s, or 67200 frames.
    EXPECT_EQ(a.frames(), rate * 14 / 10);
    // Makes sure there is something to hear, since two silent files would be equal too.
    EXPECT_GT(rms(a.samples[0], 0, a.frames()), 0.01);
    EXPECT_EQ(a.samples, b.samples);
}

// Another LV2 instrument than this project's, from Debian's /usr/lib/lv2.
TEST(Render, InstalledLv2InstrumentPlaysNotes)
{
    if (!std::filesystem::exists("/usr/lib/lv2/reasonablesynth.lv2/manifest.ttl"))
        GTEST_SKIP() << "Ardour's reasonablesynth.lv2 is not installed";
    TempDir dir;
    write_midi_file(dir / "note.mid", {{0.1, 0x90, 69, 100}, {0.4, 0x80, 69, 0}});
    const RunResult result = run_host({"-f", "float", "--lv2", "https://community.ardour.org/node/7596", "--midi",
                                       dir / "note.mid", "--tail", "0.2", dir / "a.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Sound sound = read_sound(dir / "a.wav");
    // The note ends at 0.4 s and the tail is 0.2 s, so the file has 28800 frames.
    EXPECT_EQ(sound.frames(), rate * 6 / 10);
    // The note starts at 0.1 s. Up to there the instrument must be silent, with a tiny allowance
    // in place of exact zeros.
    EXPECT_LT(rms(sound.samples[0], 0, rate / 10), 1e-6);
    // From 0.2 to 0.4 s, while the note is held and its start is past.
    EXPECT_GT(rms(sound.samples[0], rate / 5, rate * 4 / 10), 0.01);
}

// The envelope outlines the band of the samples: a wave all above zero
// leaves the lower half of its lane without the envelope's dark line.
TEST(Render, PictureEnvelopeStaysInsideItsBand)
{
    TempDir dir;
    ASSERT_EQ(run_host({"-q", "-m", FIXTURE_OFFSET_WAVE_PATH, "-t", "0.5", "--tail", "0", "--plot", dir / "a.png"}).status, 0);
    cairo_surface_t* picture = cairo_image_surface_create_from_png((dir / "a.png").c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    // A row in memory may be longer than its pixels, so rows are found by the stride and not by
    // the width.
    const int stride = cairo_image_surface_get_stride(picture);
    // A pixel takes four bytes and the first three are its colours. All three have the same limit,
    // so their order does not matter.
    const auto dark = [&](int x, int y) {
        const unsigned char* pixel = data + y * stride + 4 * x;
        return pixel[0] < 60 && pixel[1] < 60 && pixel[2] < 60;
    };
    // The first lane: 200 pixels from y = 70 with zero at 170, the plot from
    // x = 80 to 1170, its key at the top right.
    int upper = 0, lower = 0;
    // The area stays a few pixels inside the plot, y 74 to 265 and x 90 to 1159, to keep clear of
    // its edges.
    for (int y = 74; y < 266; ++y)
        for (int x = 90; x < 1160; ++x) {
            if (!dark(x, y)) continue;
            if (y >= 170)
                ++lower;
            else if (x < 860)
                ++upper;
        }
    // data points into the surface, so it is released only after the counting is done, and before
    // the checks.
    cairo_surface_destroy(picture);
    // Shows that the dark line is found at all; in a blank picture the lower count would be 0 as
    // well.
    EXPECT_GT(upper, 500);
    EXPECT_EQ(lower, 0);
}

}  // namespace
