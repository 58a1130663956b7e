// The factory sounds of both editions, as a user reaches them: rendered with
// the demo chords in the polyphonic edition, each is finite, peaks at most
// -1 dBTP and is within 4 LU of the initial sound; no two are alike (by
// their third-octave spectra or their envelopes); and each gives the same
// samples through every way of loading it: --preset in both formats (for
// LV2, lilv's state of the bundle's preset), the built program file through
// --load-preset, whose bytes are those --save-preset writes after the
// sound's settings, and another LV2 host's load of the preset.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "host_run.h"
#include "lv2_preset_ports.h"
#include "sound_measures.h"
#include "lv2_test_host.h"

namespace {

const char* const poly_uri = "urn:orvek:Morvandel_42qx_Poly";
const char* const mono_uri = "urn:orvek:Morvandel_42qx";
const int rate = 48000;

std::string poly_bundle() { return std::string(LV2_BUILD_DIR) + "/Morvandel_42qx_Poly.lv2"; }

// The program files beside a module: DIR/NAME.presets for DIR/NAME.so.
std::string program_folder(const std::string& module)
{
    return module.substr(0, module.rfind('.')) + ".presets";
}

std::string file_stem(std::string name)
{
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// The names --list shows under "presets:".
std::vector<std::string> listed_presets(const std::vector<std::string>& plugin)
{
    std::vector<std::string> arguments = plugin;
    arguments.push_back("--list");
    const RunResult listed = run_host(arguments);
    EXPECT_EQ(listed.status, 0) << listed.err;
    std::vector<std::string> names;
    std::istringstream lines(listed.out);
    bool in_presets = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("presets:", 0) == 0) in_presets = true;
        else if (in_presets && line.rfind("       ", 0) == 0) names.push_back(line.substr(7));
    }
    return names;
}

// The sounds' settings as the preset file gives them: name -> "control=value".
std::map<std::string, std::vector<std::string>> preset_file_settings()
{
    std::map<std::string, std::vector<std::string>> sounds;
    std::ifstream in(FACTORY_SOUNDS_PATH);
    std::string current;
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
        if (line.front() == '[') {
            current = line.substr(1, line.size() - 2);
            sounds[current];
            continue;
        }
        const size_t equals = line.find('=');
        const std::string control = line.substr(0, line.find_last_not_of(" \t", equals - 1) + 1);
        sounds[current].push_back(control + "=" + line.substr(line.find_first_not_of(" \t", equals + 1)));
    }
    return sounds;
}

struct Render {
    nlohmann::json summary;
    Sound sound;
};

// orvek-render with arguments into a float WAV, and its summary.
Render render(const TempDir& dir, std::vector<std::string> arguments)
{
    const std::string out = dir / "render.wav";
    arguments.insert(arguments.end(), {"-f", "float", "--json", "-q", out});
    const RunResult run = run_host(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    if (run.status != 0) return {};
    return {nlohmann::json::parse(run.out), read_sound(out)};
}

std::vector<std::string> with_preset(std::vector<std::string> plugin, const std::string& name,
                                     const std::vector<std::string>& more)
{
    plugin.insert(plugin.end(), {"--preset", name});
    plugin.insert(plugin.end(), more.begin(), more.end());
    return plugin;
}

// What tells two sounds apart, over the whole render.
measure::Fingerprint fingerprint(const Sound& sound) { return measure::fingerprint(sound, {{0.0, HUGE_VAL}}); }

// The largest difference between two renders of one length, both channels.
double largest_difference(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    double largest = a.size() == b.size() ? 0.0 : HUGE_VAL;
    for (size_t c = 0; c < a.size() && c < b.size(); ++c) {
        if (a[c].size() != b[c].size()) return HUGE_VAL;
        for (size_t i = 0; i < a[c].size(); ++i)
            largest = std::max(largest, static_cast<double>(std::fabs(a[c][i] - b[c][i])));
    }
    return largest;
}

class FactorySounds : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        names = new std::vector<std::string>(listed_presets({"--lv2", poly_uri}));
        TempDir dir;
        initial = new Render(render(dir, {"--lv2", poly_uri, "--midi", ORVEK_DEMO_CHORDS}));
        chords = new std::map<std::string, Render>;
        for (const std::string& name : *names)
            (*chords)[name] = render(dir, with_preset({"--lv2", poly_uri}, name, {"--midi", ORVEK_DEMO_CHORDS}));
    }
    static void TearDownTestSuite()
    {
        delete names;
        delete initial;
        delete chords;
    }

    static std::vector<std::string>* names;
    static Render* initial;
    static std::map<std::string, Render>* chords;  // each sound playing the demo chords
};

std::vector<std::string>* FactorySounds::names = nullptr;
Render* FactorySounds::initial = nullptr;
std::map<std::string, Render>* FactorySounds::chords = nullptr;

TEST_F(FactorySounds, BothEditionsAndFormatsListTheSoundsOfThePresetFile)
{
    std::vector<std::string> in_file;
    for (const auto& [name, settings] : preset_file_settings()) in_file.push_back(name);
    EXPECT_GE(names->size(), 16u);
    EXPECT_EQ(*names, in_file);
    EXPECT_EQ(listed_presets({"--lv2", mono_uri}), in_file);
    EXPECT_EQ(listed_presets({"-m", POLY_EDITION_PATH}), in_file);
    EXPECT_EQ(listed_presets({"-m", ORVEK_MODULE_PATH}), in_file);
    // The sounds are settings of the sound, not of the note or the voices.
    for (const auto& [name, settings] : preset_file_settings())
        for (const std::string& setting : settings)
            for (const char* note : {"freq=", "gate=", "polyphony=", "tuning="})
                EXPECT_NE(setting.rfind(note, 0), 0u) << name << ": " << setting;
}

TEST_F(FactorySounds, EachIsFiniteBelowMinusOneDbtpAndNearTheInitialLoudness)
{
    const double reference = initial->summary.at("integrated_lufs");
    for (const std::string& name : *names) {
        const nlohmann::json& summary = chords->at(name).summary;
        ASSERT_FALSE(summary.is_null()) << name;
        EXPECT_EQ(summary.at("non_finite_samples"), 0) << name;
        EXPECT_FALSE(summary.at("silent").get<bool>()) << name;
        EXPECT_LE(summary.at("true_peak_dbtp").get<double>(), -1.0) << name;
        EXPECT_NEAR(summary.at("integrated_lufs").get<double>(), reference, 4.0) << name;
    }
}

TEST_F(FactorySounds, NoTwoAreAlike)
{
    std::map<std::string, measure::Fingerprint> prints;
    for (const std::string& name : *names) prints[name] = fingerprint(chords->at(name).sound);
    prints["(initial)"] = fingerprint(initial->sound);
    double closest = 1e9;
    std::string pair;
    for (auto a = prints.begin(); a != prints.end(); ++a)
        for (auto b = std::next(a); b != prints.end(); ++b) {
            const double apart = measure::distance(a->second, b->second);
            if (apart < closest) closest = apart, pair = a->first + " and " + b->first;
        }
    // A few dB over all bands or all of the time is a difference anyone hears.
    EXPECT_GE(closest, 2.0) << pair;
    std::printf("closest pair: %s, %.2f dB apart\n", pair.c_str(), closest);
}

// A program file (FPCh) as its parts: the program name, and the chunk as
// floats (the instrument's state, in the processor's byte order).
struct ProgramFileParts {
    std::string name;
    std::vector<float> state;
};

ProgramFileParts program_file_parts(const std::vector<unsigned char>& bytes)
{
    constexpr size_t name_at = 28, name_size = 28, chunk_at = 60;
    ProgramFileParts parts;
    if (bytes.size() < chunk_at) return parts;
    parts.name.assign(reinterpret_cast<const char*>(bytes.data() + name_at), name_size);
    parts.name.resize(parts.name.find('\0') == std::string::npos ? name_size : parts.name.find('\0'));
    parts.state.resize((bytes.size() - chunk_at) / sizeof(float));
    if (!parts.state.empty()) std::memcpy(parts.state.data(), bytes.data() + chunk_at, parts.state.size() * sizeof(float));
    return parts;
}

// Each program file is its sound, named after it: the state --save-preset
// writes after the sound's settings, but for what the player plays ("freq"
// and "gate" of the mono edition, "polyphony" and "tuning" of the
// polyphonic one), which it marks as not a number so that a load keeps them.
TEST_F(FactorySounds, ProgramFilesAreTheSoundsAndLeaveWhatThePlayerPlays)
{
    TempDir dir;
    for (const auto& [name, settings] : preset_file_settings())
        for (const char* module : {ORVEK_MODULE_PATH, POLY_EDITION_PATH}) {
            std::vector<std::string> arguments{"-m", module};
            for (const std::string& setting : settings) arguments.insert(arguments.end(), {"--set", setting});
            arguments.insert(arguments.end(), {"--save-preset", dir / "saved.fxp", "-q"});
            ASSERT_EQ(run_host(arguments).status, 0) << name;
            const ProgramFileParts factory =
                program_file_parts(read_bytes(program_folder(module) + "/" + file_stem(name) + ".fxp"));
            const ProgramFileParts saved = program_file_parts(read_bytes(dir / "saved.fxp"));
            EXPECT_EQ(factory.name, name);
            ASSERT_EQ(factory.state.size(), saved.state.size()) << name;
            int kept = 0;
            for (size_t i = 0; i < factory.state.size(); ++i) {
                if (std::isnan(factory.state[i])) {
                    ++kept;
                    continue;
                }
                EXPECT_EQ(factory.state[i], saved.state[i]) << name << " in " << module << ", value " << i;
            }
            EXPECT_EQ(kept, 2) << name << " in " << module;
        }
}


// A chord and a note over it, in seconds, at velocity 100.
struct Note {
    int key;
    double on, off;
};
const Note notes[] = {{60, 0.05, 0.55}, {64, 0.05, 0.55}, {67, 0.05, 0.55}, {72, 0.3, 0.7}};
const double notes_length = 1.0;

// The notes played by Lv2TestHost with the bundle's preset loaded, both
// channels, in the runs orvek-render makes: at most 512 frames, split at
// every note.
std::vector<std::vector<float>> lv2_host_render(const std::string& preset)
{
    Lv2TestHost host(poly_bundle(), poly_uri, rate, 512);
    for (const auto& [symbol, value] : lv2_preset_ports(poly_bundle(), poly_uri, preset)) {
        const int port = host.port(symbol);
        EXPECT_GE(port, 0) << symbol;
        if (port >= 0) host.set(static_cast<uint32_t>(port), value);
    }
    std::multimap<int64_t, std::vector<unsigned char>> events;
    for (const Note& note : notes) {
        const auto key = static_cast<unsigned char>(note.key);
        events.emplace(std::llround(note.on * rate), std::vector<unsigned char>{0x90, key, 100});
        events.emplace(std::llround(note.off * rate), std::vector<unsigned char>{0x80, key, 0});
    }
    const auto frames = static_cast<int64_t>(notes_length * rate);
    std::vector<std::vector<float>> out(2);
    std::vector<float> left, right;
    for (int64_t position = 0; position < frames;) {
        for (auto [at, end] = events.equal_range(position); at != end; ++at) host.midi(0, at->second);
        int64_t block_end = std::min(frames, position + 512);
        const auto next = events.upper_bound(position);
        if (next != events.end()) block_end = std::min(block_end, next->first);
        host.run(static_cast<uint32_t>(block_end - position), left, right);
        out[0].insert(out[0].end(), left.begin(), left.end());
        out[1].insert(out[1].end(), right.begin(), right.end());
        position = block_end;
    }
    return out;
}

TEST_F(FactorySounds, EveryWayOfLoadingOneGivesTheSameSamples)
{
    TempDir dir;
    std::vector<MidiFileEvent> events;
    for (const Note& note : notes) {
        events.push_back({note.on, 0x90, note.key, 100});
        events.push_back({note.off, 0x80, note.key, 0});
    }
    write_midi_file(dir / "notes.mid", events);
    const std::vector<std::string> play{"--midi", dir / "notes.mid", "-t", "1", "--tail", "0"};
    for (const std::string& name : *names) {
        const Sound lv2 = render(dir, with_preset({"--lv2", poly_uri}, name, play)).sound;
        ASSERT_EQ(lv2.frames(), static_cast<long long>(notes_length * rate)) << name;
        EXPECT_EQ(render(dir, with_preset({"-m", POLY_EDITION_PATH}, name, play)).sound.samples, lv2.samples) << name;
        std::vector<std::string> loaded{"-m", POLY_EDITION_PATH, "--load-preset",
                                        program_folder(POLY_EDITION_PATH) + "/" + file_stem(name) + ".fxp"};
        loaded.insert(loaded.end(), play.begin(), play.end());
        EXPECT_EQ(render(dir, loaded).sound.samples, lv2.samples) << name;
        // The test host and orvek-render differ in the last bits from the
        // first note on, with or without a preset (at most 1.2e-7 here); a
        // value the preset did not carry would differ by far more.
        EXPECT_LE(largest_difference(lv2_host_render(name), lv2.samples), 1e-6) << name;
    }
    // The mono edition, played by its gate.
    const std::vector<std::string> note{"--set", "gate=1", "--at", "0.3", "gate=0", "-t", "0.5", "--tail", "0"};
    for (const std::string& name : {names->front(), names->back()})
        EXPECT_EQ(render(dir, with_preset({"-m", ORVEK_MODULE_PATH}, name, note)).sound.samples,
                  render(dir, with_preset({"--lv2", mono_uri}, name, note)).sound.samples)
            << name;
}

TEST(FactorySoundsByName, UnknownNameIsRefusedWithTheNamesThereAre)
{
    const RunResult run = run_host({"--lv2", poly_uri, "--preset", "No Such Sound", "--list"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("no factory preset \"No Such Sound\" (it has \"Acid Bass\""), std::string::npos) << run.err;
    EXPECT_EQ(run_host({"--preset", "warm pad", "--list"}).status, 0);  // case does not matter
}

}  // namespace

