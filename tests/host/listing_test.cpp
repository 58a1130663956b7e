// --list beside each parameter's display: its range, step, initial value and
// kind, which a VST module tells through its displays, LV2 through its port
// description and CLAP through its parameters' info, so that the forms of an
// edition list the same; the facts of a CLAP plug-in's descriptor; and
// meters, in every form, with what they read after a render.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host_run.h"

namespace {

struct Row {
    std::string display, range, step, initial, kind;
};

// The parameter rows of a listing by name.
std::map<std::string, Row> rows_of(const std::string& listing)
{
    const std::regex row(R"(^ *[0-9]+  (.{30}) (\S+(?: \S+)?) +\S* +[0-9.]+ +(\?|\S+ \.\. \S+) +(\S+) +(\S+) +(.+)$)");
    std::map<std::string, Row> rows;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, row)) continue;
        std::string name = match[1].str();
        name.erase(name.find_last_not_of(' ') + 1);
        rows[name] = {match[2], match[3], match[4], match[5], match[6]};
    }
    return rows;
}

TEST(Listing, VstRangesStepsAndInitialValuesFromTheModule)
{
    const RunResult result = run_host({"--set", "Gain=4", "--list"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::map<std::string, Row> rows = rows_of(result.out);
    ASSERT_EQ(rows.size(), 16u) << result.out;
    const struct {
        const char* name;
        Row row;
    } expected[] = {
        {"Ctrl Value IN (Ctrl 1)", {"60", "0 .. 127", "1", "60", "slider"}},
        {"Gain", {"4", "0 .. 8", "0.01", "0.17", "slider"}},
        {"Harhdness", {"0.5", "0.5 .. 10", "0.001", "0.5", "slider"}},
        {"freq", {"200", "40 .. 2000", "0.01", "200", "slider"}},
        {"gate", {"0", "0 .. 1", "1", "0", "switch"}},
    };
    for (const auto& e : expected) {
        const Row& row = rows.at(e.name);
        EXPECT_EQ(row.display, e.row.display) << e.name;
        EXPECT_EQ(row.range, e.row.range) << e.name;
        EXPECT_EQ(row.step, e.row.step) << e.name;
        EXPECT_EQ(row.initial, e.row.initial) << e.name;
        EXPECT_EQ(row.kind, e.row.kind) << e.name;
    }
}

TEST(Listing, PolyphonyOfTheEditionWithVoices)
{
    const RunResult result = run_host({"-m", POLY_EDITION_PATH, "--list"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Row row = rows_of(result.out).at("polyphony");
    EXPECT_EQ(row.display, "4 voices");
    EXPECT_EQ(row.range, "1 .. 8");
    EXPECT_EQ(row.step, "1");
    EXPECT_EQ(row.initial, "4");
}

// The same controls, ranges and initial values in both forms; LV2's
// description names no steps between whole numbers, tells a latched toggle
// from a momentary one, which VST cannot, and always has "tuning", which the
// VST module has only when it finds tuning files.
TEST(Listing, BothFormsOfAnEditionAgree)
{
    for (const auto& [module, uri] : {std::pair<const char*, const char*>{ORVEK_MODULE_PATH, "urn:orvek:Morvandel_42qx"},
                                      {POLY_EDITION_PATH, "urn:orvek:Morvandel_42qx_Poly"}}) {
        const RunResult vst = run_host({"-m", module, "--list"});
        const RunResult lv2 = run_host({"--lv2", uri, "--list"});
        ASSERT_EQ(vst.status, 0) << vst.err;
        ASSERT_EQ(lv2.status, 0) << lv2.err;
        const std::map<std::string, Row> a = rows_of(vst.out), b = rows_of(lv2.out);
        for (const auto& [name, row] : b) EXPECT_TRUE(a.count(name) == 1 || name == "tuning") << name;
        for (const auto& [name, row] : a) {
            ASSERT_EQ(b.count(name), 1u) << name;
            const Row& other = b.at(name);
            EXPECT_EQ(row.range.substr(0, row.range.find(' ')), other.range.substr(0, other.range.find(' '))) << name;
            EXPECT_EQ(row.initial, other.initial) << name;
            if (other.step == "1") {
                EXPECT_EQ(row.step, "1") << name;
            }
            EXPECT_EQ(row.kind == "switch", other.kind == "check button" || other.kind == "button") << name;
        }
    }
}

// The CLAP form lists what the VST module does: the same parameters with
// the same displays, initial values and kinds, and no tuning without tuning
// files; its ranges are those LV2's ports describe (the module's upper
// bound is the display at 1, which its steps may pass); CLAP tells
// whole-number steps alone (a parameter between them is continuous to a
// host).
TEST(Listing, ClapFormOfAnEditionAgreesWithTheOthers)
{
    const struct {
        const char* module;
        const char* uri;
        const char* file;
    } editions[] = {{ORVEK_MODULE_PATH, "urn:orvek:Morvandel_42qx", ORVEK_CLAP_PATH},
                    {POLY_EDITION_PATH, "urn:orvek:Morvandel_42qx_Poly", POLY_CLAP_PATH}};
    for (const auto& edition : editions) {
        const RunResult vst = run_host({"-m", edition.module, "--list"});
        const RunResult lv2 = run_host({"--lv2", edition.uri, "--list"});
        const RunResult clap = run_host({"-m", edition.file, "--list"});
        ASSERT_EQ(vst.status, 0) << vst.err;
        ASSERT_EQ(lv2.status, 0) << lv2.err;
        ASSERT_EQ(clap.status, 0) << clap.err;
        const std::map<std::string, Row> a = rows_of(vst.out), described = rows_of(lv2.out), b = rows_of(clap.out);
        EXPECT_EQ(a.size(), b.size()) << clap.out;
        for (const auto& [name, row] : a) {
            ASSERT_EQ(b.count(name), 1u) << name << "\n" << clap.out;
            const Row& other = b.at(name);
            EXPECT_EQ(row.display, other.display) << name;
            EXPECT_EQ(described.at(name).range, other.range) << name;
            EXPECT_EQ(row.initial, other.initial) << name;
            EXPECT_EQ(row.step == "1", other.step == "1") << name << ": VST step " << row.step << ", CLAP " << other.step;
            EXPECT_EQ(row.kind, other.kind) << name;
        }
    }
}

// The descriptor's facts: the id, the features, the ports and notes.
TEST(Listing, ClapFactsOfEachPlugin)
{
    const struct {
        const char* file;
        std::vector<std::string> facts;  // "label: value" lines, as a regular expression each
    } plugins[] = {
        {ORVEK_CLAP_PATH,
         {"format: +CLAP", "name: +Morvandel_42qx", "id: +orvek\\.Morvandel_42qx",
          "features: +instrument synthesizer stereo", "audio: +0 inputs, 2 outputs", "note input: +CLAP, MIDI \\(prefers CLAP\\)", "latency: +0 frames",
          "extensions: .*params state.*"}},
        {POLY_CLAP_PATH,
         {"name: +Morvandel_42qx Poly", "id: +orvek\\.Morvandel_42qx_Poly", "features: +instrument synthesizer stereo",
          "extensions: .*voice-info.*"}},
        {EFFECT_CLAP_PATH,
         {"name: +StereoDrive", "features: +audio-effect stereo", "audio: +2 inputs, 2 outputs",
          "input ports: +\"[^\"]*\" 2 channels, main", "output ports: +\"[^\"]*\" 2 channels, main", "note input: +none"}},
    };
    for (const auto& plugin : plugins) {
        const RunResult result = run_host({"-m", plugin.file, "--list"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(std::string("module:         ") + plugin.file + "\n"), std::string::npos) << result.out;
        for (const std::string& fact : plugin.facts)
            EXPECT_TRUE(std::regex_search(result.out, std::regex("(^|\n)" + fact + "\n"))) << fact << "\n" << result.out;
    }
}

// The example effect's meter "Level" (the last block's output peak, -60 ..
// 6 dB) in every form: a meter, with the range only LV2's port and CLAP's
// parameter tell, and after the same input the same reading, listed again
// after the render.
TEST(Listing, MetersInEveryFormReadAfterTheRender)
{
    TempDir dir;
    write_sound(dir / "noise.wav", 48000, white_noise(2, 4800, 7).samples);
    const struct {
        std::vector<std::string> plugin;
        const char* range;
    } forms[] = {{{"-m", EFFECT_MODULE_PATH}, "?"},
                 {{"--lv2", EFFECT_LV2_URI}, "-60 .. 6"},
                 {{"-m", EFFECT_CLAP_PATH}, "-60 .. 6"}};
    std::vector<std::string> readings;
    for (const auto& form : forms) {
        std::vector<std::string> arguments = form.plugin;
        arguments.insert(arguments.end(), {"--input", dir / "noise.wav", "--tail", "0", "--list", dir / "out.wav"});
        const RunResult result = run_host(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        const size_t after = result.out.find("meters after the render: 1\n");
        ASSERT_NE(after, std::string::npos) << result.out;

        const std::map<std::string, Row> listed = rows_of(result.out.substr(0, after));
        EXPECT_EQ(listed.size(), 5u) << result.out;
        for (const char* slider : {"Drive", "Tone", "Mix", "Output"}) EXPECT_EQ(listed.at(slider).kind, "slider");
        const Row& level = listed.at("Level");
        EXPECT_EQ(level.range, form.range);
        EXPECT_EQ(level.step, "-");
        EXPECT_EQ(level.initial, "-");
        EXPECT_EQ(level.kind, "meter");

        const std::map<std::string, Row> read = rows_of(result.out.substr(after));
        ASSERT_EQ(read.size(), 1u) << result.out;
        EXPECT_EQ(read.at("Level").kind, "meter");
        readings.push_back(read.at("Level").display);
    }
    EXPECT_EQ(readings[0], readings[1]);
    EXPECT_EQ(readings[0], readings[2]);
    // Noise of peak 0.5 driven by 6 dB and mixed fully wet: well above silence, below full scale.
    EXPECT_GT(std::stod(readings[0]), -20.0) << readings[0];
    EXPECT_LT(std::stod(readings[0]), 0.0) << readings[0];
}

}  // namespace
