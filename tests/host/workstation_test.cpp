// A real workstation with the installed editions: Debian's Ardour 7, headless
// through its Lua session interpreter with the "None (Dummy)" backend. It
// must find the VST modules (through its scanner) and the LV2 bundles
// (through LV2_PATH), a session must play each from a MIDI track and export
// sound, the polyphonic edition a chord and a note shorter than a block from
// a MIDI region, and a session reloaded without Ardour's stored parameter
// values must get them back from the plug-in's own record alone: the VST
// chunk, the LV2 port values; reloaded whole and saved again, that record
// stays the same to the byte. The example effect, on an audio track whose
// region plays a sound the test writes, must render that sound driven.
// Skipped where Ardour is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host_run.h"

namespace {

namespace fs = std::filesystem;

const char* const interpreter = "/usr/bin/ardour7-lua";
const char* const scanner = "/usr/lib/ardour7/ardour-vst-scanner";
const char* const ardour_libraries = "/usr/lib/ardour7";
// lv2-dev's description of the core vocabulary. Without it lilv does not
// know lv2:InstrumentPlugin, and Ardour files the bundle as a plain "Plugin".
const char* const lv2_core_bundle = "/usr/lib/lv2/core.lv2";

// How Ardour knows one edition of the plug-in.
struct Edition {
    const char* name;            // the name Ardour lists it by
    const char* plugin_type;     // the ARDOUR.PluginType the scripts look for
    const char* processor_type;  // type="..." of its processor in a session
    const char* unique_id;       // the id Ardour lists it with
    const char* settings;        // "INDEX=VALUE ..." as set_processor_param takes them
    // The plug-in's own record of its values in its processor, beside
    // Ardour's stored value of each parameter.
    const char* state;
    size_t parameters;  // the controls Ardour lists
};

const char* const chunk_state = "<chunk[^>]*>[^<]*</chunk>";
const char* const port_state = "<Port symbol=\"[^\"]*\" value=\"[^\"]*\"/>";

// The mono edition: gate on, freq 432 Hz, Gain 4, Torque 0.3 and the level
// into the filters at 0, so that only controller 1 can make it sound. Ardour
// hands a VST normalised values.
const Edition vst{"Morvandel_42qx", "LXVST", "lxvst", "1513322979", "13=1 12=0.2 2=0.5 11=0.2 0=0", chunk_state, 16};
// LV2 control ports take the controls' own units; Ardour refuses a value
// outside a port's range, such as freq 0.2.
const Edition lv2{"Morvandel_42qx", "LV2", "lv2", "urn:orvek:Morvandel_42qx", "13=1 12=432 2=4 11=0.3 0=0",
                  port_state, 16};
// The polyphonic edition, played by notes: 6 voices in use, Torque 0.225 (an
// attack of 33 ms) and Gain 2. To a VST "polyphony" is the voices over 8, and
// there is no "tuning" without tuning files.
const Edition poly_lv2{"Morvandel_42qx Poly", "LV2", "lv2", "urn:orvek:Morvandel_42qx_Poly", "14=6 11=0.225 2=2",
                       port_state, 16};
const Edition poly_vst{"Morvandel_42qx Poly", "LXVST", "lxvst", "1838380425", "14=0.75 11=0.114285714 2=0.25",
                       chunk_state, 15};
const int polyphony = 14;  // the parameter; 4 voices by default
// The polyphonic edition as a factory sound leaves it: nothing set by hand.
const Edition poly_factory_lv2{"Morvandel_42qx Poly", "LV2", "lv2", "urn:orvek:Morvandel_42qx_Poly", "",
                               port_state, 16};
const Edition poly_factory_vst{"Morvandel_42qx Poly", "LXVST", "lxvst", "1838380425", "", chunk_state, 15};
const char* const factory_sound = "Warm Pad";

// The example effect, built here and not installed: Drive (parameter 0) at
// 12 dB, of 0 to 36 dB. Its controls: Drive, Tone, Mix, Output and the meter
// Level.
const Edition drive_lv2{"StereoDrive", "LV2", "lv2", "urn:example:stereo-drive", "0=12", port_state, 5};
const Edition drive_vst{"StereoDrive", "LXVST", "lxvst", "1990841332", "0=0.333333333", chunk_state, 5};

// What the polyphonic edition plays from its region, in seconds: a chord, and
// later a note far shorter than Ardour's 1024-frame block.
struct Note {
    int key;
    double start, length;
};
const Note chord[] = {{60, 0.2, 1.0}, {64, 0.2, 1.0}, {67, 0.2, 1.0}};
const Note short_note{72, 2.2, 0.005};
const int rate = 48000;

std::string notes_setting()
{
    std::ostringstream text;
    text << "ORVEK_NOTES=";
    for (const Note& note : chord) text << note.key << '@' << note.start << '+' << note.length << ' ';
    text << short_note.key << '@' << short_note.start << '+' << short_note.length;
    return text.str();
}

double pitch(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// What the effect's track plays: a sine, loud for a second, then a quarter
// as loud for another.
const double dry_pitch = 300.0;
const double dry_loud = 0.5;
const long long dry_length = 2 * rate;

std::vector<float> dry_samples()
{
    const double pi = std::acos(-1.0);
    std::vector<float> sound(static_cast<size_t>(dry_length));
    for (long long i = 0; i < dry_length; ++i)
        sound[static_cast<size_t>(i)] = static_cast<float>((i < rate ? dry_loud : dry_loud / 4) *
                                                           std::sin(2.0 * pi * dry_pitch * static_cast<double>(i) / rate));
    return sound;
}

long long frame(double seconds) { return std::llround(seconds * rate); }

// Magnitude at frequency over frames [from, to) of every channel together,
// Hann-windowed.
double magnitude(const Sound& sound, double frequency, long long from, long long to)
{
    const double pi = std::acos(-1.0);
    const double span = static_cast<double>(to - from);
    double power = 0.0;
    for (const auto& channel : sound.samples) {
        double re = 0.0, im = 0.0;
        for (long long i = from; i < to; ++i) {
            const double window = 0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(i - from) / span);
            const double phase = 2.0 * pi * frequency * static_cast<double>(i) / rate;
            re += window * channel[static_cast<size_t>(i)] * std::cos(phase);
            im -= window * channel[static_cast<size_t>(i)] * std::sin(phase);
        }
        power += re * re + im * im;
    }
    return 2.0 * std::sqrt(power) / span;
}

// The third harmonic of the dry sound's pitch over its fundamental, over
// frames [from, to): 0 for the dry sine, growing as a drive saturates it.
double third_harmonic(const Sound& sound, long long from, long long to)
{
    return magnitude(sound, 3.0 * dry_pitch, from, to) / magnitude(sound, dry_pitch, from, to);
}

// Correlation of a with b over their common frames: 1 when a is b scaled.
double correlation(const std::vector<float>& a, const std::vector<float>& b)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Every channel finite and sounding.
void expect_finite_and_sounding(const Sound& sound)
{
    for (const auto& channel : sound.samples) {
        long long non_finite = 0;
        float peak = 0.0f;
        for (float x : channel) {
            if (!std::isfinite(x)) ++non_finite;
            else peak = std::max(peak, std::fabs(x));
        }
        EXPECT_EQ(non_finite, 0);
        EXPECT_GT(peak, 0.05f);
    }
}

// The loudest channel's RMS over frames [from, to).
double loudest_rms(const Sound& sound, long long from, long long to)
{
    double loudest = 0.0;
    for (const auto& channel : sound.samples) loudest = std::max(loudest, rms(channel, from, to));
    return loudest;
}

std::string read_text(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

long long whole_seconds_mtime(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_mtim.tv_sec) : -1;
}

// The paths of a script's "WHAT PATH" lines.
std::vector<std::string> printed_files(const std::string& out, const std::string& what)
{
    std::vector<std::string> paths;
    const std::regex line(what + " ([^\n]+)");
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) paths.push_back((*it)[1].str());
    return paths;
}

// "param INDEX VALUE" lines of a script's output.
std::map<int, double> parameters_printed(const std::string& out)
{
    std::map<int, double> values;
    const std::regex line("param ([0-9]+) ([-+0-9.eE]+)");
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
        values[std::stoi((*it)[1])] = std::stod((*it)[2]);
    return values;
}

std::map<int, double> settings_of(const Edition& edition)
{
    std::map<int, double> values;
    std::istringstream words(edition.settings);
    for (std::string word; words >> word;)
        values[std::stoi(word.substr(0, word.find('=')))] = std::stod(word.substr(word.find('=') + 1));
    return values;
}

// The plug-in's processor in a saved session.
std::string processor_block(const std::string& session, const Edition& edition)
{
    const std::string type = std::string("type=\"") + edition.processor_type + "\"";
    const size_t start = session.find("<Processor id=\"");
    for (size_t at = start; at != std::string::npos; at = session.find("<Processor id=\"", at + 1)) {
        const size_t tag_end = session.find('>', at);
        if (session.substr(at, tag_end - at).find(type) == std::string::npos) continue;
        return session.substr(at, session.find("</Processor>", at) - at);
    }
    return "";
}

// The plug-in's own record in its processor, element by element.
std::string state_text(const std::string& session, const Edition& edition)
{
    const std::string block = processor_block(session, edition);
    const std::regex element(edition.state);
    std::string text;
    for (std::sregex_iterator it(block.begin(), block.end(), element), end; it != end; ++it) text += (*it)[0].str();
    return text;
}

std::string chunk_text(const std::string& session, const Edition& edition)
{
    std::smatch match;
    const std::string block = processor_block(session, edition);
    return std::regex_search(block, match, std::regex("<chunk[^>]*>([^<]*)</chunk>")) ? match[1].str() : "";
}

std::vector<unsigned char> base64_decode(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<unsigned char> bytes;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        const size_t value = alphabet.find(c);
        if (value == std::string::npos) continue;
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<unsigned char>((buffer >> bits) & 0xffu));
        }
    }
    return bytes;
}

float chunk_float(const std::vector<unsigned char>& chunk, size_t index)
{
    float value = 0.0f;
    if (chunk.size() >= 4 * (index + 1)) std::memcpy(&value, chunk.data() + 4 * index, sizeof value);
    return value;
}

// symbol -> value of each <Port .../> of the LV2 processor.
std::map<std::string, double> port_values(const std::string& session, const Edition& edition)
{
    std::map<std::string, double> values;
    const std::string block = processor_block(session, edition);
    const std::regex port("<Port symbol=\"([^\"]*)\" value=\"([^\"]*)\"/>");
    for (std::sregex_iterator it(block.begin(), block.end(), port), end; it != end; ++it)
        values[(*it)[1]] = std::stod((*it)[2]);
    return values;
}

// Each parameter's <Controllable .../> without its value attribute.
std::string without_parameter_values(const std::string& block)
{
    const std::regex element("<Controllable [^>]*parameter=\"[0-9]+\"[^>]*/>");
    const std::regex value(" value=\"[^\"]*\"");
    std::string result;
    auto last = block.cbegin();
    for (std::sregex_iterator it(block.begin(), block.end(), element), end; it != end; ++it) {
        result.append(last, (*it)[0].first);
        result += std::regex_replace((*it)[0].str(), value, "");
        last = (*it)[0].second;
    }
    result.append(last, block.cend());
    return result;
}

// Over the chord's held part, after the attack, each of its pitches stands
// far above those of the unplayed notes around them, B3 D4 F4 A4. The short
// note sounds far above the silence before and after it; as the carrier
// follows the envelope (pitch times level), so short a note sweeps down from
// under its pitch, and its loudness tells it, not a peak. The VST module
// starts each note at the start of its block, up to 21 ms early.
void expect_chord_and_short_note(const Sound& sound)
{
    ASSERT_GE(sound.frames(), frame(short_note.start + 0.7));
    const long long from = frame(chord[0].start + 0.25);
    const long long to = frame(chord[0].start + chord[0].length);
    double unplayed = 0.0;
    for (int key : {59, 62, 65, 69}) unplayed = std::max(unplayed, magnitude(sound, pitch(key), from, to));
    for (const Note& note : chord)
        EXPECT_GT(magnitude(sound, pitch(note.key), from, to), 30.0 * unplayed) << "key " << note.key;

    const double start = short_note.start;
    const double sounding = loudest_rms(sound, frame(start - 0.025), frame(start + 0.1));
    const double silence = std::max(loudest_rms(sound, frame(start - 0.3), frame(start - 0.05)),
                                    loudest_rms(sound, frame(start + 0.5), frame(start + 0.7)));
    EXPECT_GT(sounding, 20.0 * silence);
}

// What is left of the difference between a sound and the expected one over
// frames [from, to) of the expected one, against the expected one's level
// (RMS over both channels), once a shift of at most one of Ardour's 1024-frame
// blocks has brought them closest.
double aligned_residual(const Sound& sound, const Sound& expected, long long from, long long to)
{
    const long long block = 1024;
    if (from < block || to + block > std::min(sound.frames(), expected.frames())) return HUGE_VAL;
    const auto difference = [&](long long shift, long long step) {
        double sum = 0.0;
        for (size_t c = 0; c < 2; ++c)
            for (long long i = from; i < to; i += step) {
                const double d = sound.samples[c][static_cast<size_t>(i + shift)] - expected.samples[c][static_cast<size_t>(i)];
                sum += d * d;
            }
        return sum;
    };
    long long best = 0;
    for (long long shift = -block; shift <= block; ++shift)
        if (difference(shift, 5) < difference(best, 5)) best = shift;
    double level = 0.0;
    for (size_t c = 0; c < 2; ++c)
        for (long long i = from; i < to; ++i) level += static_cast<double>(expected.samples[c][static_cast<size_t>(i)]) * expected.samples[c][static_cast<size_t>(i)];
    return std::sqrt(difference(best, 1) / level);
}

class Workstation : public testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(interpreter))
            GTEST_SKIP() << "Ardour 7 is not installed (" << interpreter << "); as root: apt-get install ardour";
        fs::create_directories(config / "ardour7");
        fs::create_directories(cache);
        environment = {"XDG_CONFIG_HOME=" + config.string(), "XDG_CACHE_HOME=" + cache.string(),
                       "HOME=" + (work.path() / "home").string(), std::string("LD_LIBRARY_PATH=") + ardour_libraries,
                       "ORVEK_SESSION_DIR=" + session_dir.string(), "ORVEK_SESSION_NAME=synth",
                       "ORVEK_EXPORT_DIR=" + export_dir.string(),
                       // No tuning files: the polyphonic VST then has no "tuning".
                       "ORVEK_HOME=" + (work.path() / "orvek").string()};
        fs::create_directories(work.path() / "home");
        fs::create_directories(export_dir);
    }

    RunResult lua(const Edition& edition, const std::string& script, const std::vector<std::string>& more = {})
    {
        std::vector<std::string> env = environment;
        env.push_back(std::string("ORVEK_PLUGIN_NAME=") + edition.name);
        env.push_back(std::string("ORVEK_PLUGIN_TYPE=") + edition.plugin_type);
        env.push_back(std::string("ORVEK_SETTINGS=") + edition.settings);
        env.insert(env.end(), more.begin(), more.end());
        // A session that never comes back fails the test instead of holding up the run.
        const std::vector<std::string> command = {"timeout", "--kill-after=10", "300", interpreter,
                                                  std::string(ORVEK_WORKSTATION_SCRIPTS) + "/" + script};
        return run_program(command, env);
    }

    // Whether Ardour ended by glibc's abort on a damaged heap.
    static bool heap_abort(const RunResult& run)
    {
        if (run.status != 128 + SIGABRT) return false;
        for (const char* message : {"double free or corruption", "free(): invalid", "corrupted size vs. prev_size",
                                    "munmap_chunk(): invalid pointer", "malloc(): "})
            if ((run.out + run.err).find(message) != std::string::npos) return true;
        return false;
    }

    // Installed as a user installs it.
    void install()
    {
        const RunResult install =
            run_program({ORVEK_CMAKE_COMMAND, "--install", ORVEK_BUILD_DIR, "--prefix", prefix.string()});
        ASSERT_EQ(install.status, 0) << install.out << install.err;
        EXPECT_TRUE(fs::exists(prefix / "bin" / "orvek-render"));
    }

    void write_config(const std::string& options)
    {
        write_text(config / "ardour7" / "config",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ardour>\n  <Config>\n"
                   "    <Option name=\"hide-dummy-backend\" value=\"0\"/>\n" +
                       options + "  </Config>\n</Ardour>\n");
    }

    // What create_session.lua made: the parameters and other lines it
    // printed, the export and the saved session.
    struct Created {
        std::map<int, double> set;
        std::string out;
        Sound exported;  // or the effect's render
        std::string session;
    };

    // A session with the plug-in as the instrument of a MIDI track, played
    // as `more` says, and what it exported.
    // A factory sound chosen from Ardour's list, played from the region.
    void expect_factory_sound_as_rendered(const Edition& edition, const std::vector<std::string>& plugin);

    void create_session(const Edition& edition, const std::vector<std::string>& more, Created& created)
    {
        RunResult run = lua(edition, "create_session.lua", more);
        // Ardour 7.3's export damages its own heap now and then (gdb: glibc
        // aborts in ExportGraphBuilder::reset or ~PortExportChannel; it does
        // so with Ardour's own synthesizer and none of ours loaded, and
        // valgrind finds no bad access in a plug-in of ours), more often on a
        // loaded machine (three sessions in a row once, in a test run on four
        // cores): such a session is made again from scratch, five times at
        // most. Any other failure, or that one six times, stands.
        for (int retry = 0; retry < 5 && heap_abort(run); ++retry) {
            std::printf("Ardour aborted on its damaged heap; the session is made again\n");
            fs::remove_all(session_dir);
            fs::remove_all(export_dir);
            fs::create_directories(export_dir);
            run = lua(edition, "create_session.lua", more);
        }
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        created.out = run.out;
        EXPECT_NE(run.out.find(std::string("plugin name=") + edition.name +
                               " audio_in=0 audio_out=2 midi_in=1 id=" + edition.unique_id + "\n"),
                  std::string::npos)
            << run.out;
        created.set = parameters_printed(run.out);
        ASSERT_EQ(created.set.size(), edition.parameters) << run.out;

        // It sounds; the mono edition, whose level parameter is 0, only
        // through controller 1.
        created.exported = read_sound((export_dir / "export.wav").string());
        EXPECT_EQ(created.exported.channels, 2);
        EXPECT_GE(created.exported.frames(), 3 * 48000 - 1);
        expect_finite_and_sounding(created.exported);
        created.session = read_text(session_dir / "synth.ardour");
    }

    // Ardour reads back its own LV2 port values: every one as it was set (the
    // VST module reads Torque 0.3 back on its step, 0.305).
    static void expect_ports_as_set(const Edition& edition, const Created& created)
    {
        for (const auto& [index, value] : settings_of(edition))
            EXPECT_NEAR(created.set.at(index), value, 1e-6) << "parameter " << index;
    }

    // The mono edition, played by automation: gate on, freq set, and sounding
    // through controller 1.
    void create_automated_session(const Edition& edition, Created& created)
    {
        ASSERT_NO_FATAL_FAILURE(create_session(edition, {"ORVEK_CONTROLLER_1=127"}, created));
        EXPECT_DOUBLE_EQ(created.set.at(13), 1.0);                           // gate
        EXPECT_NEAR(created.set.at(12), settings_of(edition).at(12), 1e-6);  // freq
    }

    // Without Ardour's stored values, only the plug-in's own record can
    // restore the parameters; without that as well, they fall back to the
    // defaults, which expect_defaults checks. What the first reload printed
    // goes to restored_out.
    void expect_restored_from_state(const Edition& edition, const std::string& session,
                                    const std::map<int, double>& set,
                                    const std::function<void(const std::map<int, double>&)>& expect_defaults,
                                    std::string* restored_out = nullptr)
    {
        const std::string block = processor_block(session, edition);
        const std::string stripped_block = without_parameter_values(block);
        const std::regex state(edition.state);
        ASSERT_EQ(std::regex_replace(stripped_block, state, "").find("value="), std::string::npos) << stripped_block;
        ASSERT_NE(block.find("value="), std::string::npos);
        std::string stripped = session;
        stripped.replace(stripped.find(block), block.size(), stripped_block);
        write_text(session_dir / "from_state.ardour", stripped);

        const RunResult reloaded =
            lua(edition, "reload_session.lua", {"ORVEK_SNAPSHOT=from_state", "ORVEK_SAVE_AS=resaved"});
        ASSERT_EQ(reloaded.status, 0) << reloaded.out << reloaded.err;
        if (restored_out) *restored_out = reloaded.out;
        const std::map<int, double> restored = parameters_printed(reloaded.out);
        ASSERT_EQ(restored.size(), edition.parameters) << reloaded.out;
        for (const auto& [index, value] : set) EXPECT_NEAR(restored.at(index), value, 1e-6) << "parameter " << index;
        EXPECT_EQ(state_text(read_text(session_dir / "resaved.ardour"), edition), state_text(session, edition));

        // What came back above came from the plug-in's record.
        write_text(session_dir / "no_state.ardour", std::regex_replace(stripped, state, ""));
        const RunResult defaults =
            lua(edition, "reload_session.lua", {"ORVEK_SNAPSHOT=no_state", "ORVEK_SAVE_AS=no_state_resaved"});
        ASSERT_EQ(defaults.status, 0) << defaults.out << defaults.err;
        const std::map<int, double> fallback = parameters_printed(defaults.out);
        ASSERT_EQ(fallback.size(), edition.parameters) << defaults.out;
        expect_defaults(fallback);
    }

    // The whole session reloaded, Ardour's stored values included (which it
    // hands back as it read them), and saved again: the plug-in's record is
    // the same to the byte.
    void expect_resaved_unchanged(const Edition& edition, const std::string& session)
    {
        const RunResult reloaded =
            lua(edition, "reload_session.lua", {"ORVEK_SNAPSHOT=synth", "ORVEK_SAVE_AS=full_resaved"});
        ASSERT_EQ(reloaded.status, 0) << reloaded.out << reloaded.err;
        const std::string saved = state_text(session, edition);
        ASSERT_FALSE(saved.empty()) << processor_block(session, edition);
        EXPECT_EQ(state_text(read_text(session_dir / "full_resaved.ardour"), edition), saved);
    }

    // The mono edition's defaults: the gate closed, freq not as set.
    static std::function<void(const std::map<int, double>&)> gate_closed(const std::map<int, double>& set)
    {
        return [set](const std::map<int, double>& fallback) {
            EXPECT_DOUBLE_EQ(fallback.at(13), 0.0);  // gate closed again
            EXPECT_NE(fallback.at(12), set.at(12));  // freq
        };
    }

    // The installed module FILE, where Ardour looks for it, and what Ardour's
    // scanner records of it; skips the test without the scanner.
    void scan_installed_module(const std::string& file, std::string& description)
    {
        if (!fs::exists(scanner)) GTEST_SKIP() << "Ardour 7's VST scanner is missing (" << scanner << ")";
        // Ardour looks in the install's lib/vst.
        ASSERT_NO_FATAL_FAILURE(install());
        ASSERT_NO_FATAL_FAILURE(scan_module(prefix / "lib" / "vst" / file, description));
    }

    // The built module at path, copied alone into a folder where Ardour
    // looks, as scan_installed_module does.
    void scan_built_module(const fs::path& path, std::string& description)
    {
        if (!fs::exists(scanner)) GTEST_SKIP() << "Ardour 7's VST scanner is missing (" << scanner << ")";
        const fs::path module = work.path() / "vst" / path.filename();
        fs::create_directories(module.parent_path());
        fs::copy_file(path, module);
        ASSERT_NO_FATAL_FAILURE(scan_module(module, description));
    }

    // The module, where Ardour looks for it, and what Ardour's scanner
    // records of it.
    void scan_module(const fs::path& module, std::string& description)
    {
        ASSERT_TRUE(fs::exists(module)) << module;
        write_config("    <Option name=\"plugin-path-lxvst\" value=\"" + module.parent_path().string() + "\"/>\n");

        // Ardour lists a module only when its scan-cache entry is newer, in whole
        // seconds, than the file; the scan has to come a second after it.
        const long long module_time = whole_seconds_mtime(module);
        ASSERT_LE(module_time, static_cast<long long>(std::time(nullptr)) + 1) << "the module's time is in the future";
        while (std::time(nullptr) <= module_time) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const RunResult scan = run_program({scanner, "-f", module.string()}, environment);
        ASSERT_EQ(scan.status, 0) << scan.out << scan.err;
        fs::path entry;
        for (const auto& found : fs::recursive_directory_iterator(cache))
            if (found.path().extension() == ".v2i") entry = found.path();
        ASSERT_FALSE(entry.empty()) << "no scan-cache entry in " << cache << "\n" << scan.out << scan.err;
        EXPECT_GT(whole_seconds_mtime(entry), module_time);
        description = read_text(entry);
    }

    // The installed bundle NAME.lv2, where lilv looks for it; skips the test
    // without the core vocabulary.
    void use_installed_bundle(const std::string& name)
    {
        if (!fs::exists(lv2_core_bundle))
            GTEST_SKIP() << lv2_core_bundle << " is missing; as root: apt-get install lv2-dev";
        ASSERT_NO_FATAL_FAILURE(install());
        ASSERT_NO_FATAL_FAILURE(use_bundle(prefix / "lib" / "lv2" / (name + ".lv2")));
    }

    // The built bundle at path, alone in a folder where lilv looks; skips the
    // test without the core vocabulary.
    void use_built_bundle(const fs::path& path)
    {
        if (!fs::exists(lv2_core_bundle))
            GTEST_SKIP() << lv2_core_bundle << " is missing; as root: apt-get install lv2-dev";
        const fs::path bundle = work.path() / "lv2" / path.filename();
        fs::create_directories(bundle.parent_path());
        fs::create_directory_symlink(path, bundle);
        ASSERT_NO_FATAL_FAILURE(use_bundle(bundle));
    }

    // The bundle, where lilv looks for it.
    void use_bundle(const fs::path& bundle)
    {
        const std::string name = bundle.stem().string();
        for (const std::string& file : {std::string("manifest.ttl"), name + ".ttl", name + ".so"})
            ASSERT_TRUE(fs::exists(bundle / file)) << file;
        write_config("");

        // lilv looks in LV2_PATH alone: the bundle's folder, and the core
        // vocabulary without the plug-ins installed beside it, one of which
        // could be another copy of this one.
        const fs::path vocabulary = work.path() / "vocabulary";
        fs::create_directories(vocabulary);
        fs::create_directory_symlink(lv2_core_bundle, vocabulary / "core.lv2");
        environment.push_back("LV2_PATH=" + bundle.parent_path().string() + ":" + vocabulary.string());
    }

    // The effect on the stereo audio track "Dry" of a new session, whose one
    // region plays dry on both channels, and the track rendered through it
    // over the region.
    void play_through_effect(const Edition& edition, const std::vector<float>& dry, Created& created)
    {
        const std::vector<std::string> more{"ORVEK_SESSION_NAME=effect", "ORVEK_LENGTH=" + std::to_string(dry.size())};
        const RunResult made = lua(edition, "make_audio_track.lua", more);
        ASSERT_EQ(made.status, 0) << made.out << made.err;
        // The region's sources hold silence, one file per channel, until
        // the dry sound is written into them.
        const std::vector<std::string> sources = printed_files(made.out, "source");
        ASSERT_EQ(sources.size(), 2u) << made.out;
        for (const std::string& source : sources) write_sound(source, rate, {dry});

        const RunResult played = lua(edition, "play_through_effect.lua", more);
        ASSERT_EQ(played.status, 0) << played.out << played.err;
        created.out = played.out;
        // Both formats also take MIDI, which the track does not send.
        EXPECT_NE(played.out.find(std::string("plugin name=") + edition.name + " audio_in=2 audio_out=2 midi_in="),
                  std::string::npos)
            << played.out;
        EXPECT_NE(played.out.find(std::string(" id=") + edition.unique_id + "\n"), std::string::npos) << played.out;
        created.set = parameters_printed(played.out);
        ASSERT_EQ(created.set.size(), edition.parameters) << played.out;

        // The render: one mono file per channel.
        const std::vector<std::string> rendered = printed_files(played.out, "rendered");
        ASSERT_EQ(rendered.size(), 2u) << played.out;
        created.exported = Sound{};
        for (const std::string& file : rendered) {
            Sound channel = read_sound(file);
            ASSERT_EQ(channel.channels, 1) << file;
            created.exported.rate = channel.rate;
            created.exported.samples.push_back(std::move(channel.samples[0]));
        }
        created.exported.channels = static_cast<int>(created.exported.samples.size());
        created.session = read_text(session_dir / "effect.ardour");
    }

    // The polyphonic edition plays the chord and the short note from the
    // region, and a reload brings back the region and, from the plug-in's
    // record, the settings; without it "polyphony" is default_polyphony.
    void play_from_region(const Edition& edition, double default_polyphony, Created& created)
    {
        ASSERT_NO_FATAL_FAILURE(create_session(edition, {notes_setting()}, created));
        EXPECT_NE(created.out.find("region notes 4\n"), std::string::npos) << created.out;
        expect_chord_and_short_note(created.exported);

        std::string restored;
        expect_restored_from_state(
            edition, created.session, created.set,
            [default_polyphony](const std::map<int, double>& fallback) {
                EXPECT_NEAR(fallback.at(polyphony), default_polyphony, 1e-6);
            },
            &restored);
        EXPECT_NE(restored.find("region notes 4\n"), std::string::npos) << restored;
    }

    TempDir work;
    fs::path prefix = work.path() / "prefix";
    fs::path config = work.path() / "config";
    fs::path cache = work.path() / "cache";
    fs::path session_dir = work.path() / "session";
    fs::path export_dir = work.path() / "export";
    std::vector<std::string> environment;
};

// Driven 12 dB into its saturation, the sine comes out with a third harmonic
// that grows with its level, squeezed but still following the dry sound's
// envelope.
void expect_driven(const Sound& render, const std::vector<float>& dry)
{
    ASSERT_EQ(render.channels, 2);
    ASSERT_GE(render.frames(), dry_length - 1);
    expect_finite_and_sounding(render);
    const long long loud_from = frame(0.1), loud_to = frame(0.9), quiet_from = frame(1.1), quiet_to = frame(1.9);
    const Sound dry_sound{rate, 2, 0, {dry, dry}};
    ASSERT_LT(third_harmonic(dry_sound, loud_from, loud_to), 1e-3);
    const double loud = third_harmonic(render, loud_from, loud_to);
    const double quiet = third_harmonic(render, quiet_from, quiet_to);
    EXPECT_GT(loud, 0.1);
    EXPECT_GT(loud, 4.0 * quiet);
    for (const auto& channel : render.samples) {
        EXPECT_GT(correlation(channel, dry), 0.9);
        const double squeeze = rms(channel, loud_from, loud_to) / rms(channel, quiet_from, quiet_to);
        EXPECT_GT(squeeze, 1.5);
        EXPECT_LT(squeeze, 3.5);  // the dry sound's is 4
    }
}

TEST_F(Workstation, FindsPlaysSavesAndRestoresTheInstalledModule)
{
    std::string description;
    ASSERT_NO_FATAL_FAILURE(scan_installed_module("Morvandel_42qx.so", description));
    if (IsSkipped()) return;
    for (const char* words : {"name=\"Morvandel_42qx\"", "n_inputs=\"0\"", "n_outputs=\"2\"", "n_midi_inputs=\"1\"",
                              "id=\"1513322979\""})
        EXPECT_NE(description.find(words), std::string::npos) << words << " in\n" << description;

    Created created;
    ASSERT_NO_FATAL_FAILURE(create_automated_session(vst, created));
    const std::string& session = created.session;

    // Saved: the chunk holds what was set, beside one stored value per parameter.
    const std::string chunk = chunk_text(session, vst);
    ASSERT_FALSE(chunk.empty()) << processor_block(session, vst);
    const std::vector<unsigned char> state = base64_decode(chunk);
    ASSERT_EQ(state.size(), 64u);
    EXPECT_EQ(chunk_float(state, 0), 0.0f);     // Ctrl Value IN (Ctrl 1)
    EXPECT_EQ(chunk_float(state, 2), 4.0f);     // Gain
    EXPECT_EQ(chunk_float(state, 12), 432.0f);  // freq
    EXPECT_EQ(chunk_float(state, 13), 1.0f);    // gate

    expect_restored_from_state(vst, session, created.set, gate_closed(created.set));
    expect_resaved_unchanged(vst, session);
}

TEST_F(Workstation, FindsPlaysSavesAndRestoresTheInstalledLv2Bundle)
{
    ASSERT_NO_FATAL_FAILURE(use_installed_bundle("Morvandel_42qx"));
    if (IsSkipped()) return;

    Created created;
    ASSERT_NO_FATAL_FAILURE(create_automated_session(lv2, created));
    const std::string& session = created.session;
    EXPECT_NE(created.out.find("category Instrument Plugin\n"), std::string::npos) << created.out;
    expect_ports_as_set(lv2, created);

    // Saved: a port value for each control, in its own units.
    const std::map<std::string, double> ports = port_values(session, lv2);
    ASSERT_EQ(ports.size(), 16u) << processor_block(session, lv2);
    EXPECT_EQ(ports.at("ctrl_value_in_ctrl_1"), 0.0);
    EXPECT_EQ(ports.at("gain"), 4.0);
    EXPECT_EQ(ports.at("freq"), 432.0);
    EXPECT_EQ(ports.at("gate"), 1.0);
    EXPECT_FLOAT_EQ(static_cast<float>(ports.at("torque")), 0.3f);

    expect_restored_from_state(lv2, session, created.set, gate_closed(created.set));
    expect_resaved_unchanged(lv2, session);
}

TEST_F(Workstation, PlaysTheInstalledPolyphonicLv2BundleFromARegion)
{
    ASSERT_NO_FATAL_FAILURE(use_installed_bundle("Morvandel_42qx_Poly"));
    if (IsSkipped()) return;

    Created created;
    ASSERT_NO_FATAL_FAILURE(play_from_region(poly_lv2, 4.0, created));
    expect_ports_as_set(poly_lv2, created);
    const std::map<std::string, double> ports = port_values(created.session, poly_lv2);
    ASSERT_EQ(ports.count("polyphony"), 1u) << processor_block(created.session, poly_lv2);
    EXPECT_EQ(ports.at("polyphony"), 6.0);
    EXPECT_FLOAT_EQ(static_cast<float>(ports.at("torque")), 0.225f);
    EXPECT_EQ(ports.at("gain"), 2.0);
    expect_resaved_unchanged(poly_lv2, created.session);
}

// Ardour lists the factory sounds in the edition's preset menu (the LV2
// bundle's presets, the VST module's programs), loads one and plays the
// region with it: its export is orvek-render's --preset render of the same
// notes from the same installed plug-in. Both split their runs at every
// note; what is left is the export's dither (about 2e-5 RMS) and the
// controls' 20 ms smoothing, which in Ardour starts from the values before
// the preset, a few blocks before the export: under 3e-3 of the sound (-50
// dB), where another sound differs by far more. plugin: orvek-render's
// options that load the plug-in Ardour plays.
void Workstation::expect_factory_sound_as_rendered(const Edition& edition, const std::vector<std::string>& plugin)
{
    Created created;
    ASSERT_NO_FATAL_FAILURE(
        create_session(edition, {notes_setting(), std::string("ORVEK_PRESET=") + factory_sound}, created));
    EXPECT_NE(created.out.find(std::string("preset ") + factory_sound + "\n"), std::string::npos) << created.out;
    const std::smatch listed = [&] {
        std::smatch match;
        std::regex_search(created.out, match, std::regex("presets ([0-9]+)\n"));
        return match;
    }();
    ASSERT_FALSE(listed.empty()) << created.out;
    EXPECT_GE(std::stoi(listed[1]), 16);

    std::vector<MidiFileEvent> events;
    for (const Note& note : chord) {
        events.push_back({note.start, 0x90, note.key, 100});
        events.push_back({note.start + note.length, 0x80, note.key, 0});
    }
    events.push_back({short_note.start, 0x90, short_note.key, 100});
    events.push_back({short_note.start + short_note.length, 0x80, short_note.key, 0});
    write_midi_file((work.path() / "notes.mid").string(), events);
    // The installed host, finding the plug-in where Ardour did.
    std::vector<std::string> arguments{(prefix / "bin" / "orvek-render").string()};
    arguments.insert(arguments.end(), plugin.begin(), plugin.end());
    for (const std::string& argument : {std::string("--preset"), std::string(factory_sound), std::string("--midi"),
                                        (work.path() / "notes.mid").string(), std::string("-t"), std::string("3"),
                                        std::string("--tail"), std::string("0"), std::string("-b"),
                                        std::string("1024"), std::string("-f"), std::string("float"), std::string("-q"),
                                        (work.path() / "preset.wav").string()})
        arguments.push_back(argument);
    const RunResult rendered = run_program(arguments, environment);
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    const Sound expected = read_sound((work.path() / "preset.wav").string());
    const Sound& exported = created.exported;
    ASSERT_EQ(exported.channels, 2);

    // Over the chord: the note far shorter than a block lasts as Ardour's
    // block timing has it, so its sound is not compared.
    const double residual = aligned_residual(exported, expected, frame(0.1), frame(short_note.start - 0.1));
    std::printf("export against --preset over the chord: %.3g of the sound\n", residual);
    EXPECT_LT(residual, 3e-3);
}

TEST_F(Workstation, PlaysAFactorySoundFromThePresetListOfTheInstalledLv2Bundle)
{
    ASSERT_NO_FATAL_FAILURE(use_installed_bundle("Morvandel_42qx_Poly"));
    if (IsSkipped()) return;
    expect_factory_sound_as_rendered(poly_factory_lv2, {"--lv2", poly_factory_lv2.unique_id});
}

TEST_F(Workstation, PlaysAFactorySoundFromTheProgramListOfTheInstalledModule)
{
    std::string description;
    ASSERT_NO_FATAL_FAILURE(scan_installed_module("Morvandel_42qx_Poly.so", description));
    if (IsSkipped()) return;
    expect_factory_sound_as_rendered(poly_factory_vst,
                                     {"--module", (prefix / "lib" / "vst" / "Morvandel_42qx_Poly.so").string()});
}

// Two presets orvek-render saved into a bundle of one's own, beside the
// built edition: Ardour lists both apart from each other and from the
// factory sounds, and loads one by its label, the file's name.
TEST_F(Workstation, ListsAndLoadsPresetsSavedByTheHost)
{
    ASSERT_NO_FATAL_FAILURE(use_built_bundle(fs::path(LV2_BUILD_DIR) / "Morvandel_42qx_Poly.lv2"));
    if (IsSkipped()) return;
    const fs::path saved = work.path() / "lv2" / "saved.lv2";
    fs::create_directories(saved);
    std::string manifest =
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n";
    for (const auto& [label, gain] : {std::pair<std::string, std::string>{"bright", "3"}, {"dark", "1.5"}}) {
        const RunResult made = run_host({"-q", "--lv2", poly_factory_lv2.unique_id, "--set", "Gain=" + gain, "--set",
                                         "Torque=0.5", "--save-preset", (saved / (label + ".ttl")).string()});
        ASSERT_EQ(made.status, 0) << made.err;
        manifest += "<" + label + ".ttl> a pset:Preset ; lv2:appliesTo <" + poly_factory_lv2.unique_id +
                    "> ; rdfs:seeAlso <" + label + ".ttl> .\n";
    }
    write_text(saved / "manifest.ttl", manifest);
    const RunResult factory = run_host({"--lv2", poly_factory_lv2.unique_id, "--list"});
    std::smatch factory_count;
    ASSERT_TRUE(std::regex_search(factory.out, factory_count, std::regex("\npresets: +([0-9]+)"))) << factory.out;

    Created created;
    ASSERT_NO_FATAL_FAILURE(create_session(poly_factory_lv2, {notes_setting(), "ORVEK_PRESET=dark"}, created));
    EXPECT_NE(created.out.find("preset dark\n"), std::string::npos) << created.out;
    EXPECT_NE(created.out.find("presets " + std::to_string(std::stoi(factory_count[1]) + 2) + "\n"), std::string::npos)
        << created.out;
    EXPECT_NEAR(created.set.at(2), 1.5, 1e-6);    // Gain
    EXPECT_NEAR(created.set.at(11), 0.5, 1e-6);   // Torque
}

TEST_F(Workstation, PlaysTheInstalledPolyphonicModuleFromARegion)
{
    std::string description;
    ASSERT_NO_FATAL_FAILURE(scan_installed_module("Morvandel_42qx_Poly.so", description));
    if (IsSkipped()) return;
    for (const char* words : {"name=\"Morvandel_42qx Poly\"", "is_instrument=\"1\"", "id=\"1838380425\""})
        EXPECT_NE(description.find(words), std::string::npos) << words << " in\n" << description;

    Created created;
    ASSERT_NO_FATAL_FAILURE(play_from_region(poly_vst, 0.5, created));
    EXPECT_DOUBLE_EQ(created.set.at(polyphony), 0.75);  // 6 of 8 voices
    // The chunk: the controls, "polyphony" and "tuning", in their own units.
    const std::vector<unsigned char> state = base64_decode(chunk_text(created.session, poly_vst));
    ASSERT_EQ(state.size(), 64u);
    EXPECT_EQ(chunk_float(state, polyphony), 6.0f);
    EXPECT_FLOAT_EQ(chunk_float(state, 11), 0.225f);  // Torque
    EXPECT_EQ(chunk_float(state, 2), 2.0f);           // Gain
    expect_resaved_unchanged(poly_vst, created.session);
}

TEST_F(Workstation, DrivesAnAudioTrackThroughTheEffectsLv2Bundle)
{
    ASSERT_NO_FATAL_FAILURE(use_built_bundle(EFFECT_LV2_BUNDLE));
    if (IsSkipped()) return;

    Created created;
    const std::vector<float> dry = dry_samples();
    ASSERT_NO_FATAL_FAILURE(play_through_effect(drive_lv2, dry, created));
    EXPECT_NE(created.out.find("category Plugin\n"), std::string::npos) << created.out;
    expect_ports_as_set(drive_lv2, created);
    expect_driven(created.exported, dry);
    EXPECT_EQ(port_values(created.session, drive_lv2).at("drive"), 12.0) << processor_block(created.session, drive_lv2);
}

TEST_F(Workstation, DrivesAnAudioTrackThroughTheEffectsModule)
{
    std::string description;
    ASSERT_NO_FATAL_FAILURE(scan_built_module(EFFECT_MODULE_PATH, description));
    if (IsSkipped()) return;
    for (const char* words : {"name=\"StereoDrive\"", "n_inputs=\"2\"", "n_outputs=\"2\"", "is_instrument=\"0\""})
        EXPECT_NE(description.find(words), std::string::npos) << words << " in\n" << description;

    Created created;
    const std::vector<float> dry = dry_samples();
    ASSERT_NO_FATAL_FAILURE(play_through_effect(drive_vst, dry, created));
    EXPECT_NEAR(created.set.at(0), 1.0 / 3.0, 1e-6);
    expect_driven(created.exported, dry);
}

}  // namespace
