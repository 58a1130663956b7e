// The kit as a generator's author uses it: installed into a prefix of the
// build folder, then projects of their own configured against that prefix
// alone (the example effect, the installed guide's first plug-in, an
// instrument written here against dsp and again on orvek::generator, and
// one whose description the formats cannot carry), built in every format
// and played by the command-line host as a workstation loads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio_channels.h"
#include "clap_test_host.h"
#include "sound_file.h"

namespace {

namespace fs = std::filesystem;

const fs::path work = ORVEK_KIT_TEST_DIR;
// Built from work, so it must stay below it: constants of one source file are initialised in the
// order they are written.
const fs::path prefix = work / "prefix";

std::string read_file(const fs::path& path)
{
    // A file that cannot be opened gives an empty string, not an exception, so tests can put a log
    // into a failure message whether or not it was written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Runs a shell command with its output in `log`; answers its exit status.
int run(const std::string& command, const fs::path& log)
{
    // The redirections come last, so in a command joined with && they apply to its final part
    // only. Standard output is sent to the log before 2>&1 so that errors follow it there, and the
    // empty standard input keeps a command from waiting for a terminal.
    const int status = std::system((command + " >'" + log.string() + "' 2>&1 </dev/null").c_str());
    // A command that did not exit by itself, for instance one killed by a signal, answers 128 and
    // so counts as a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// Configures and builds the project in `source` against the installed kit
// alone; answers the build's exit status, its output in `build`/log.txt.
int build_project(const fs::path& source, const fs::path& build)
{
    // The shell opens configure.txt in this folder before CMake starts, so the folder has to exist
    // already.
    fs::create_directories(build);
    const std::string cmake = std::string("'") + ORVEK_CMAKE_COMMAND + "'";
    const int configured = run(cmake + " -S '" + source.string() + "' -B '" + build.string() +
                                   "' -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH='" + prefix.string() + "'",
                               build / "configure.txt");
    // After a failed configuration there is no log.txt, only configure.txt; this is why the tests
    // print both files when a build fails.
    if (configured != 0) return configured;
    return run(cmake + " --build '" + build.string() + "' -j2", build / "log.txt");
}

// An instrument of one output: a button, a number entry and an output
// control; its own "unit" text, which is no LV2 unit.
const char* const tone_header = R"(#pragma once
#include <cmath>
#include <dsp.h>
#include <meta.h>
#include <ui.h>

class kit_tone : public dsp {
public:
    int getNumInputs() override { return 0; }
    int getNumOutputs() override { return 1; }
    int getInputRate(int) override { return 1; }
    int getOutputRate(int) override { return 1; }
    int getSampleRate() override { return rate; }
    void buildUserInterface(UI* ui) override
    {
        ui->openVerticalBox("KitTone");
        ui->addButton("Play", &play);
        ui->declare(&note, "unit", "key");
        ui->addNumEntry("Note", &note, 69.0f, 0.0f, 127.0f, 1.0f);
        ui->addVerticalBargraph("Peak", &peak, 0.0f, 1.0f);
        ui->closeBox();
    }
    void init(int r) override { instanceInit(r); }
    void instanceInit(int r) override { instanceConstants(r); instanceResetUserInterface(); instanceClear(); }
    void instanceConstants(int r) override { rate = r; }
    void instanceResetUserInterface() override { play = 0.0f; note = 69.0f; }
    void instanceClear() override { phase = 0.0f; peak = 0.0f; }
    dsp* clone() override { return new kit_tone(); }
    void metadata(Meta* m) override
    {
        m->declare("name", "KitTone");
        m->declare("author", "Kit tests");
        m->declare("version", "1.2.0");
        m->declare("license", "MIT");
    }
    void compute(int count, float**, float** outputs) override
    {
        const float step = 440.0f * std::exp2((note - 69.0f) / 12.0f) / static_cast<float>(rate);
        float top = 0.0f;
        for (int i = 0; i < count; ++i) {
            phase += step;
            phase -= std::floor(phase);
            outputs[0][i] = play * 0.25f * std::sin(6.2831853f * phase);
            top = std::fmax(top, std::fabs(outputs[0][i]));
        }
        peak = top;
    }

private:
    int rate = 0;
    float play = 0.0f, note = 0.0f, peak = 0.0f, phase = 0.0f;
};
)";

// A project of one generator, found in its own folder.
std::string project_of(const std::string& name, const std::string& class_name)
{
    // The header is looked for as the class name plus .h beside the CMakeLists.txt, so the fixture
    // must write it under exactly that name. The ${...} part is left for CMake to expand.
    return "cmake_minimum_required(VERSION 3.25)\nproject(" + name + " CXX)\nfind_package(Orvek REQUIRED)\n" +
           "orvek_add_plugin(" + name + " CLASS " + class_name + " HEADER " + class_name +
           ".h INCLUDE_DIRS ${CMAKE_CURRENT_SOURCE_DIR})\n";
}

// KitTone again on the base class: its description, state and compute as
// they stand above, the bookkeeping left to orvek::generator.
const char* const tone_based_header = R"(#pragma once
#include <cmath>
#include <orvek_generator.h>

class kit_tone_based : public orvek::generator<kit_tone_based> {
public:
    static constexpr int num_inputs = 0, num_outputs = 1;
    void buildUserInterface(UI* ui) override
    {
        ui->openVerticalBox("KitToneBased");
        ui->addButton("Play", &play);
        ui->declare(&note, "unit", "key");
        ui->addNumEntry("Note", &note, 69.0f, 0.0f, 127.0f, 1.0f);
        ui->addVerticalBargraph("Peak", &peak, 0.0f, 1.0f);
        ui->closeBox();
    }
    void instanceClear() override { phase = 0.0f; peak = 0.0f; }
    void metadata(Meta* m) override
    {
        m->declare("name", "KitToneBased");
        m->declare("author", "Kit tests");
        m->declare("version", "1.2.0");
        m->declare("license", "MIT");
    }
    void compute(int count, float**, float** outputs) override
    {
        const float step = 440.0f * std::exp2((note - 69.0f) / 12.0f) / static_cast<float>(getSampleRate());
        float top = 0.0f;
        for (int i = 0; i < count; ++i) {
            phase += step;
            phase -= std::floor(phase);
            outputs[0][i] = play * 0.25f * std::sin(6.2831853f * phase);
            top = std::fmax(top, std::fabs(outputs[0][i]));
        }
        peak = top;
    }

private:
    float play, note, peak, phase;
};
)";

// Derives the header from tone_header so that the two differ only in their names and in one
// mistake: Note is described with the initial value 200 in a range of 0 to 127.
std::string refused_header()
{
    std::string text = tone_header;
    // The first pair spells out its type so that the type of the list can be deduced; the others
    // are converted to it. Each search resumes behind the inserted text, so a replacement is not
    // searched again. The label is matched with its quotes, and the number together with its
    // range, so that the 69.0f in the reset and in the pitch formula stays.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"kit_tone", "kit_refused"},
                                   {"\"KitTone\"", "\"KitRefused\""},
                                   {"69.0f, 0.0f, 127.0f", "200.0f, 0.0f, 127.0f"}})
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

// A section of the guide ("## TITLE" up to the next "## ") as the reader
// finds it: the files it shows (a fenced block after a line "`FILE`:") and
// its commands (its "sh" blocks, in order).
struct GuideSection {
    std::map<std::string, std::string> files;
    std::string commands;
};

// Walks the section line by line, inside or outside a fence. What a block is gets decided at its
// opening fence, and its text is stored at the closing one. An unknown title gives an empty
// section, which the caller's check of the file count turns into a failure.
GuideSection guide_section(const std::string& guide, const std::string& title)
{
    GuideSection section;
    // The line breaks on both sides demand the whole title, so a longer title that starts the same
    // does not match, and neither does a "###" heading.
    const size_t start = guide.find("\n## " + title + "\n");
    if (start == std::string::npos) return section;
    // Searching from one character further on steps over this section's own heading; without it
    // the section would be empty.
    const size_t end = guide.find("\n## ", start + 1);
    std::istringstream lines(guide.substr(start, end == std::string::npos ? std::string::npos : end - start));
    std::string named, info, block, last_text;
    bool fenced = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("```", 0) == 0) {
            if (!fenced) {
                info = line.substr(3);
                // The text before the fence names a file if it is a backquoted word and a colon.
                // For `CMakeLists.txt`: the length is 17, so 14 characters from position 1 are
                // taken, which is the bare name. The size check keeps the calls to front() and
                // substr() within the text.
                named = last_text.size() > 3 && last_text.front() == '`' && last_text.substr(last_text.size() - 2) == "`:"
                            ? last_text.substr(1, last_text.size() - 3)
                            : "";
                block.clear();
            } else if (!named.empty()) {
                // A named block is a file even if it is marked "sh", so it does not end up among
                // the commands. A second block of the same name replaces the first.
                section.files[named] = block;
            } else if (info == "sh") {
                // Commands are appended, so several blocks become one script in the guide's order.
                // Blocks that are neither named nor "sh" are dropped.
                section.commands += block;
            }
            fenced = !fenced;
        } else if (fenced) {
            block += line + "\n";
        } else if (!line.empty()) {
            // Empty lines are passed over, so a blank line may stand between a file's name and its
            // block.
            last_text = line;
        }
    }
    return section;
}

// The keywords of orvek_add_plugin, read from its cmake_parse_arguments call.
std::set<std::string> plugin_function_keywords(const std::string& module)
{
    // Stays empty if the call is not found; the caller's lower bound on the number of keywords
    // catches that.
    std::set<std::string> keywords;
    const size_t call = module.find("cmake_parse_arguments(PARSE_ARGV 1 arg");
    if (call == std::string::npos) return keywords;
    // The cut ends at the first closing parenthesis, so the keyword lists must not contain one.
    const std::string lists = module.substr(call, module.find(')', call) - call);
    // Takes the quoted strings one pair at a time and splits each at its semicolons:
    // "CLASS;HEADER" gives CLASS and HEADER, and an empty pair adds nothing.
    for (size_t open = lists.find('"'); open != std::string::npos; open = lists.find('"', open + 1)) {
        const size_t close = lists.find('"', open + 1);
        std::istringstream words(lists.substr(open + 1, close - open - 1));
        for (std::string word; std::getline(words, word, ';');)
            if (!word.empty()) keywords.insert(word);
        // Moves to the closing quote so that the loop's next search finds the following opening
        // quote; otherwise the text between two lists would be read as a list.
        open = close;
    }
    return keywords;
}

// The installed guide and manual page.
fs::path guide_path() { return prefix / "share" / "doc" / "orvek-dev" / "orvek-kit.md"; }
fs::path manual_page_path() { return prefix / "share" / "man" / "man7" / "orvek-kit.7"; }

// Renders through orvek-render; `plugin` is a module or a bundle folder.
Sound render(const fs::path& plugin, const std::string& options, const fs::path& output)
{
    // Float output keeps the samples from being rounded to integers, which could hide small
    // differences between the formats.
    const int status = run(std::string("'") + ORVEK_RENDER_PATH + "' -q -m '" + plugin.string() + "' " + options +
                               " -f float '" + output.string() + "'",
                           output.string() + ".log");
    // This has to be EXPECT: GoogleTest's ASSERT macros return without a value and cannot be used
    // in a function that returns a Sound. The renderer's own output serves as the message.
    EXPECT_EQ(status, 0) << read_file(output.string() + ".log");
    return read_sound(output);
}

// The CLAP file exports clap_entry alone and describes itself as `id`
// with those features.
void expect_clap_file(const fs::path& file, const std::string& id, const std::vector<std::string>& features)
{
    const fs::path listing = file.string() + ".exports.txt";
    // The dynamic symbols that the file defines, without those it imports. An ASSERT in this
    // helper leaves only the helper; the calling test goes on.
    ASSERT_EQ(run("nm -D --defined-only '" + file.string() + "'", listing), 0);
    std::istringstream lines(read_file(listing));
    std::vector<std::string> exported;
    // A line of nm holds address, type and name, so the text after the last space is the name.
    for (std::string line; std::getline(lines, line);) exported.push_back(line.substr(line.rfind(' ') + 1));
    // Comparing the whole list also fails on an additional symbol, not only on a missing
    // clap_entry.
    EXPECT_EQ(exported, std::vector<std::string>{"clap_entry"});
    const ClapTestHost clap(file.string());
    ASSERT_TRUE(clap.loaded()) << file;
    EXPECT_EQ(clap.plugin->desc->id, id);
    std::vector<std::string> listed;
    // CLAP ends the feature list with a null pointer and gives no count. The comparison below
    // expects the same order too.
    for (const char* const* f = clap.plugin->desc->features; *f; ++f) listed.push_back(*f);
    EXPECT_EQ(listed, features);
}

// Needed beside the comparisons between formats: an infinity that every format produced alike
// would compare equal.
bool all_finite(const Sound& sound)
{
    for (const auto& channel : sound.samples)
        for (const float s : channel)
            if (!std::isfinite(s)) return false;
    return true;
}

// Installing and building is slow, so it happens once for the suite, and the tests share the
// results through the static statuses. A failed build is only recorded here; each test asserts the
// statuses it depends on, so one broken project does not fail tests of another.
class Kit : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Starts from an empty folder, so that an installed header or a built plug-in found later
        // comes from this run and not from an earlier one.
        fs::remove_all(work);
        fs::create_directories(work);
        install_status = run(std::string("'") + ORVEK_CMAKE_COMMAND + "' --install '" + ORVEK_BUILD_DIR +
                                 "' --prefix '" + prefix.string() + "'",
                             work / "install.txt");
        // Without an installed package no project can be configured. The build statuses then keep
        // their -1, and SetUp fails each test with the install log.
        if (install_status != 0) return;
        write_file(work / "tone" / "CMakeLists.txt", project_of("KitTone", "kit_tone"));
        write_file(work / "tone" / "kit_tone.h", tone_header);
        write_file(work / "tone_based" / "CMakeLists.txt", project_of("KitToneBased", "kit_tone_based"));
        write_file(work / "tone_based" / "kit_tone_based.h", tone_based_header);
        write_file(work / "refused" / "CMakeLists.txt", project_of("KitRefused", "kit_refused"));
        write_file(work / "refused" / "kit_refused.h", refused_header());
        example_status = build_project(ORVEK_EXAMPLE_DIR, work / "stereo_drive-build");
        tone_status = build_project(work / "tone", work / "tone-build");
        tone_based_status = build_project(work / "tone_based", work / "tone_based-build");
        // This build is meant to fail; its status and log are judged by the test of the refused
        // description.
        refused_status = build_project(work / "refused", work / "refused-build");
    }

    // A fatal failure here makes GoogleTest skip the test's body.
    void SetUp() override { ASSERT_EQ(install_status, 0) << read_file(work / "install.txt"); }

    static int install_status, example_status, tone_status, tone_based_status, refused_status;
};

// The value -1 stands for "not run". It differs from 0, so a step that was left out cannot pass
// for a success.
int Kit::install_status = -1;
int Kit::example_status = -1;
int Kit::tone_status = -1;
int Kit::tone_based_status = -1;
int Kit::refused_status = -1;

TEST_F(Kit, InstallsTheGeneratorInterfaceAndThePackageWithNoPathIntoTheSources)
{
    std::vector<std::string> headers;
    for (const auto& entry : fs::directory_iterator(prefix / "include" / "orvek"))
        headers.push_back(entry.path().filename());
    // Directory iteration has no fixed order, so the names are sorted before they are compared
    // with the exact list.
    std::sort(headers.begin(), headers.end());
    EXPECT_EQ(headers, (std::vector<std::string>{"dsp.h", "grouped_dsp.h", "meta.h", "orvek_generator.h",
                                                 "resting_dsp.h", "ui.h"}));
    // The package folder is searched for instead of assumed, and both of its CMake files must lie
    // together in it.
    fs::path package;
    for (const auto& entry : fs::recursive_directory_iterator(prefix))
        if (entry.path().filename() == "OrvekConfig.cmake") package = entry.path().parent_path();
    ASSERT_FALSE(package.empty());
    EXPECT_TRUE(fs::exists(package / "OrvekConfigVersion.cmake"));
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        const std::string extension = entry.path().extension();
        // These are the text files a project reads or compiles; a source path in one would tie the
        // installed kit to the tree it was built from.
        if (extension == ".cmake" || extension == ".cpp" || extension == ".map" || extension == ".h") {
            EXPECT_EQ(read_file(entry.path()).find(ORVEK_SOURCE_DIR), std::string::npos) << entry.path();
        }
    }
}

TEST_F(Kit, InstallsTheEditionsClapFilesInLibClap)
{
    for (const char* edition : {"Morvandel_42qx.clap", "Morvandel_42qx_Poly.clap"})
        EXPECT_TRUE(fs::exists(prefix / "lib" / "clap" / edition)) << edition;
    EXPECT_TRUE(fs::exists(prefix / "share" / "orvek" / "clap_shell" / "clap.map"));
}

TEST_F(Kit, ExampleEffectBuildsInEveryFormatAndSoundsTheSameInEach)
{
    const fs::path build = work / "stereo_drive-build";
    ASSERT_EQ(example_status, 0) << read_file(build / "configure.txt") << read_file(build / "log.txt");
    ASSERT_TRUE(fs::exists(build / "StereoDrive.so"));
    ASSERT_TRUE(fs::exists(build / "StereoDrive.lv2" / "manifest.ttl"));
    EXPECT_NE(read_file(build / "StereoDrive.lv2" / "StereoDrive.ttl").find("<urn:example:stereo-drive>"),
              std::string::npos);

    write_sound(work / "noise.wav", 48000, white_noise(2, 24000, 42).samples);
    // The noise is read back from the file, so the comparison uses the samples as they were stored
    // there.
    const Sound dry = read_sound(work / "noise.wav");
    const std::string options = "--input '" + (work / "noise.wav").string() + "' --tail 0 -b 256";
    const Sound vst = render(build / "StereoDrive.so", options, work / "drive-vst.wav");
    const Sound lv2 = render(build / "StereoDrive.lv2", options, work / "drive-lv2.wav");
    expect_clap_file(build / "StereoDrive.clap", "org.example.stereo-drive", {"audio-effect", "stereo"});
    const Sound clap = render(build / "StereoDrive.clap", options, work / "drive-clap.wav");
    ASSERT_EQ(vst.channels, 2);
    ASSERT_EQ(vst.frames(), dry.frames());
    // Exact equality is intended: the same generator gets the same input, so the wrapping format
    // must not change a single sample.
    EXPECT_EQ(vst.samples, lv2.samples);
    EXPECT_EQ(vst.samples, clap.samples);
    EXPECT_TRUE(all_finite(vst));
    // An effect that merely passed its input through would satisfy the checks above.
    EXPECT_NE(vst.samples, dry.samples);
}

TEST_F(Kit, OwnInstrumentOfOneOutputBuildsInEveryFormatAndSoundsTheSameInEach)
{
    const fs::path build = work / "tone-build";
    ASSERT_EQ(tone_status, 0) << read_file(build / "configure.txt") << read_file(build / "log.txt");
    const std::string description = read_file(build / "KitTone.lv2" / "KitTone.ttl");
    EXPECT_NE(description.find("lv2:InstrumentPlugin"), std::string::npos);
    EXPECT_NE(description.find("<urn:orvek:KitTone>"), std::string::npos);

    // Note 57 lies 12 below 69, so the tone is 440 * 2^(-12/12) = 220 Hz. A quarter of a second at
    // 48000 Hz gives the 12000 frames expected below.
    const std::string options = "--set Play=1 --set Note=57 -t 0.25 --tail 0";
    const Sound vst = render(build / "KitTone.so", options, work / "tone-vst.wav");
    const Sound lv2 = render(build / "KitTone.lv2", options, work / "tone-lv2.wav");
    expect_clap_file(build / "KitTone.clap", "orvek.KitTone", {"instrument", "synthesizer", "mono"});
    const Sound clap = render(build / "KitTone.clap", options, work / "tone-clap.wav");
    ASSERT_EQ(vst.channels, 1);
    EXPECT_EQ(vst.frames(), 12000);
    EXPECT_EQ(vst.samples, lv2.samples);
    EXPECT_EQ(vst.samples, clap.samples);
    float peak = 0.0f;
    for (const float s : vst.samples[0]) peak = std::fmax(peak, std::fabs(s));
    // The generator scales its sine by 0.25. At 220 Hz a period has about 218 samples, so one
    // falls close enough to the crest for the tolerance.
    EXPECT_NEAR(peak, 0.25f, 1e-3f);
}

// The same generator on orvek::generator as against dsp: the same samples,
// a control left at its initial value included (which only the base's
// reset of the controls puts there), in every format.
TEST_F(Kit, InstrumentOnTheBaseClassSoundsAsTheSameWrittenAgainstDsp)
{
    ASSERT_EQ(tone_status, 0) << read_file(work / "tone-build" / "log.txt");
    const fs::path build = work / "tone_based-build";
    ASSERT_EQ(tone_based_status, 0) << read_file(build / "configure.txt") << read_file(build / "log.txt");
    // The first case leaves Note alone and so depends on the initial 69; the tone_based_header
    // class has no initialisers for its members. The second sets Note before the sound starts, and
    // the third changes controls while it plays.
    const struct {
        const char* name;
        std::string options;
    } settings[] = {{"initial_note", "--set Play=1 -t 0.25 --tail 0"},
                    {"note_set", "--set Play=1 --set Note=57 -t 0.25 --tail 0"},
                    {"changes", "--at 0.05 Play=1 --at 0.1 Note=40 --at 0.2 Play=0 -t 0.25 --tail 0 -b 100"}};
    for (const auto& setting : settings) {
        // Adds the setting's name to a failure inside the loop, which would otherwise not tell
        // which of them it came from.
        SCOPED_TRACE(setting.name);
        const std::string stem = std::string("tone-") + setting.name;
        // The plug-in written against dsp is the reference. One of its formats is enough, as the
        // test before compares them with one another.
        const Sound plain = render(work / "tone-build" / "KitTone.so", setting.options, work / (stem + "-dsp.wav"));
        const Sound based = render(build / "KitToneBased.so", setting.options, work / (stem + "-vst.wav"));
        const Sound lv2 = render(build / "KitToneBased.lv2", setting.options, work / (stem + "-lv2.wav"));
        const Sound clap = render(build / "KitToneBased.clap", setting.options, work / (stem + "-clap.wav"));
        // Guards the comparisons below, since two empty sounds would be equal as well.
        ASSERT_EQ(plain.frames(), 12000);
        EXPECT_EQ(based.samples, plain.samples);
        EXPECT_EQ(lv2.samples, plain.samples);
        EXPECT_EQ(clap.samples, plain.samples);
    }
}

TEST_F(Kit, InstallsTheGuideAndItsManualPage)
{
    EXPECT_TRUE(fs::exists(guide_path()));
    EXPECT_TRUE(fs::exists(manual_page_path()));
}

// The guide's first plug-in, its files and commands taken from the
// installed guide as they stand, run in a folder of its own with the kit's
// prefix and the built host found as installed ones are.
TEST_F(Kit, GuidesFirstPluginBuildsAndSoundsTheSameInEveryFormatByItsOwnCommands)
{
    const GuideSection section = guide_section(read_file(guide_path()), "A first plug-in");
    ASSERT_EQ(section.files.size(), 2u);
    ASSERT_TRUE(section.files.count("CMakeLists.txt"));
    ASSERT_FALSE(section.commands.empty());
    const fs::path folder = work / "guide";
    for (const auto& [name, text] : section.files) write_file(folder / name, text);
    // The guide's commands run in this folder, so the MIDI file has to lie beside the files taken
    // from the guide.
    fs::copy_file(ORVEK_DEMO_MIDI, folder / "notes.mid", fs::copy_options::overwrite_existing);
    write_file(folder / "commands.sh", section.commands);
    const char* const system_path = std::getenv("PATH");
    // The folders of the built renderer and of the CMake in use come first, so the commands' bare
    // program names find these before any others on the system.
    const std::string path = fs::path(ORVEK_RENDER_PATH).parent_path().string() + ":" +
                             fs::path(ORVEK_CMAKE_COMMAND).parent_path().string() + ":" +
                             (system_path ? system_path : "/usr/bin:/bin");
    // With -e the script stops at its first failing command, so a later success cannot cover it
    // up; with -x each command appears in the log. The environment's CMAKE_PREFIX_PATH lets
    // find_package find the kit although the guide's commands are run unchanged.
    const int status = run("cd '" + folder.string() + "' && env PATH='" + path + "' CMAKE_PREFIX_PATH='" +
                               prefix.string() + "' sh -e -x commands.sh",
                           folder / "commands.log");
    const std::string log = read_file(folder / "commands.log");
    ASSERT_EQ(status, 0) << log;
    // The line break in front matters: -x also logs the command itself, on a line that starts with
    // "+", and that must not count as the printed result.
    EXPECT_NE(log.find("\nthe same samples in every format\n"), std::string::npos) << log;
    const Sound vst = read_sound(folder / "vst.caf");
    ASSERT_EQ(vst.channels, 1);
    EXPECT_TRUE(all_finite(vst));
    // Formats that are all silent would agree too, so the sound must reach a clear level.
    EXPECT_GT(*std::max_element(vst.samples[0].begin(), vst.samples[0].end()), 0.1f);
}

// Every argument of orvek_add_plugin is explained in the guide's list and
// the manual page's, and neither explains one the function does not take.
TEST_F(Kit, GuideAndManualPageExplainEveryArgumentOfThePluginFunction)
{
    // If the module is not found, the path stays empty, no keywords are read, and the check below
    // fails.
    fs::path module;
    for (const auto& entry : fs::recursive_directory_iterator(prefix))
        if (entry.path().filename() == "OrvekPlugin.cmake") module = entry.path();
    const std::set<std::string> keywords = plugin_function_keywords(read_file(module));
    ASSERT_GE(keywords.size(), 10u) << module;

    const std::string guide = read_file(guide_path());
    const size_t list = guide.find("\n## orvek_add_plugin\n");
    std::istringstream guide_lines(guide.substr(list, guide.find("\n## ", list + 1) - list));
    std::set<std::string> in_guide;
    // An entry starts with "- `", three characters, and its name runs to the next backquote: in "-
    // `CLASS`" that one is at 8, so 5 characters from 3 give CLASS.
    for (std::string line; std::getline(guide_lines, line);)
        if (line.rfind("- `", 0) == 0) in_guide.insert(line.substr(3, line.find('`', 3) - 3));
    const std::string page = read_file(manual_page_path());
    const size_t entries = page.find("\n.SH ORVEK_ADD_PLUGIN\n");
    std::istringstream page_lines(page.substr(entries, page.find("\n.SH ", entries + 1) - entries));
    std::set<std::string> in_page;
    bool entry_head = false;
    for (std::string line; std::getline(page_lines, line);) {
        // In a manual page, .TP makes the following line the head of an entry. The text up to the
        // first space is its font macro, so the next word is the argument; a line without a space
        // is read from its start.
        if (entry_head) {
            std::istringstream words(line.substr(line.find(' ') + 1));
            std::string word;
            words >> word;
            in_page.insert(word);
        }
        // Set after the line has been handled, so it applies to the next line alone.
        entry_head = line == ".TP";
    }
    // The plug-in's NAME heads either list too.
    std::set<std::string> expected = keywords;
    expected.insert("NAME");
    // Comparing sets fails both for an argument left out and for one too many, and does not care
    // about the order.
    EXPECT_EQ(in_guide, expected);
    EXPECT_EQ(in_page, expected);
}

TEST_F(Kit, DescriptionTheFormatsCannotCarryStopsTheBuildNamingTheControl)
{
    const fs::path build = work / "refused-build";
    // Any failure would satisfy this, even a failed configuration; the message looked for in the
    // log is what ties it to the initial value.
    EXPECT_NE(refused_status, 0);
    const std::string log = read_file(build / "log.txt");
    EXPECT_NE(log.find("KitRefused: control \"Note\": initial value 200 is outside its range 0 .. 127"),
              std::string::npos)
        << log;
    // No format may leave a plug-in behind that a host could load.
    EXPECT_FALSE(fs::exists(build / "KitRefused.so"));
    EXPECT_FALSE(fs::exists(build / "KitRefused.lv2"));
    EXPECT_FALSE(fs::exists(build / "KitRefused.clap"));
}

}  // namespace
