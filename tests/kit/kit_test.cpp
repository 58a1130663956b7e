// The kit as a generator's author uses it: installed into a prefix of the
// build folder, then projects of their own configured against that prefix
// alone (the example effect, an instrument written here, and one whose
// description the formats cannot carry), built in every format and played
// by the command-line host as a workstation loads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio_channels.h"
#include "clap_test_host.h"
#include "sound_file.h"

namespace {

namespace fs = std::filesystem;

const fs::path work = ORVEK_KIT_TEST_DIR;
const fs::path prefix = work / "prefix";

std::string read_file(const fs::path& path)
{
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
    const int status = std::system((command + " >'" + log.string() + "' 2>&1 </dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// Configures and builds the project in `source` against the installed kit
// alone; answers the build's exit status, its output in `build`/log.txt.
int build_project(const fs::path& source, const fs::path& build)
{
    fs::create_directories(build);
    const std::string cmake = std::string("'") + ORVEK_CMAKE_COMMAND + "'";
    const int configured = run(cmake + " -S '" + source.string() + "' -B '" + build.string() +
                                   "' -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH='" + prefix.string() + "'",
                               build / "configure.txt");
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

const char* const tone_project = R"(cmake_minimum_required(VERSION 3.25)
project(KitTone CXX)
find_package(Orvek REQUIRED)
orvek_add_plugin(KitTone CLASS kit_tone HEADER kit_tone.h INCLUDE_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
)";

// A generator whose control starts outside its own range.
const char* const refused_project = R"(cmake_minimum_required(VERSION 3.25)
project(KitRefused CXX)
find_package(Orvek REQUIRED)
orvek_add_plugin(KitRefused CLASS kit_refused HEADER kit_refused.h INCLUDE_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
)";

std::string refused_header()
{
    std::string text = tone_header;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"kit_tone", "kit_refused"},
                                   {"\"KitTone\"", "\"KitRefused\""},
                                   {"69.0f, 0.0f, 127.0f", "200.0f, 0.0f, 127.0f"}})
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

// Renders through orvek-render; `plugin` is a module or a bundle folder.
Sound render(const fs::path& plugin, const std::string& options, const fs::path& output)
{
    const int status = run(std::string("'") + ORVEK_RENDER_PATH + "' -q -m '" + plugin.string() + "' " + options +
                               " -f float '" + output.string() + "'",
                           output.string() + ".log");
    EXPECT_EQ(status, 0) << read_file(output.string() + ".log");
    return read_sound(output);
}

// The CLAP file exports clap_entry alone and describes itself as `id`
// with those features.
void expect_clap_file(const fs::path& file, const std::string& id, const std::vector<std::string>& features)
{
    const fs::path listing = file.string() + ".exports.txt";
    ASSERT_EQ(run("nm -D --defined-only '" + file.string() + "'", listing), 0);
    std::istringstream lines(read_file(listing));
    std::vector<std::string> exported;
    for (std::string line; std::getline(lines, line);) exported.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(exported, std::vector<std::string>{"clap_entry"});
    const ClapTestHost clap(file.string());
    ASSERT_TRUE(clap.loaded()) << file;
    EXPECT_EQ(clap.plugin->desc->id, id);
    std::vector<std::string> listed;
    for (const char* const* f = clap.plugin->desc->features; *f; ++f) listed.push_back(*f);
    EXPECT_EQ(listed, features);
}

bool all_finite(const Sound& sound)
{
    for (const auto& channel : sound.samples)
        for (const float s : channel)
            if (!std::isfinite(s)) return false;
    return true;
}

class Kit : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fs::remove_all(work);
        fs::create_directories(work);
        install_status = run(std::string("'") + ORVEK_CMAKE_COMMAND + "' --install '" + ORVEK_BUILD_DIR +
                                 "' --prefix '" + prefix.string() + "'",
                             work / "install.txt");
        if (install_status != 0) return;
        write_file(work / "tone" / "CMakeLists.txt", tone_project);
        write_file(work / "tone" / "kit_tone.h", tone_header);
        write_file(work / "refused" / "CMakeLists.txt", refused_project);
        write_file(work / "refused" / "kit_refused.h", refused_header());
        example_status = build_project(ORVEK_EXAMPLE_DIR, work / "stereo_drive-build");
        tone_status = build_project(work / "tone", work / "tone-build");
        refused_status = build_project(work / "refused", work / "refused-build");
    }

    void SetUp() override { ASSERT_EQ(install_status, 0) << read_file(work / "install.txt"); }

    static int install_status, example_status, tone_status, refused_status;
};

int Kit::install_status = -1;
int Kit::example_status = -1;
int Kit::tone_status = -1;
int Kit::refused_status = -1;

TEST_F(Kit, InstallsTheGeneratorInterfaceAndThePackageWithNoPathIntoTheSources)
{
    std::vector<std::string> headers;
    for (const auto& entry : fs::directory_iterator(prefix / "include" / "orvek"))
        headers.push_back(entry.path().filename());
    std::sort(headers.begin(), headers.end());
    EXPECT_EQ(headers, (std::vector<std::string>{"dsp.h", "grouped_dsp.h", "meta.h", "resting_dsp.h", "ui.h"}));
    fs::path package;
    for (const auto& entry : fs::recursive_directory_iterator(prefix))
        if (entry.path().filename() == "OrvekConfig.cmake") package = entry.path().parent_path();
    ASSERT_FALSE(package.empty());
    EXPECT_TRUE(fs::exists(package / "OrvekConfigVersion.cmake"));
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        const std::string extension = entry.path().extension();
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
    const Sound dry = read_sound(work / "noise.wav");
    const std::string options = "--input '" + (work / "noise.wav").string() + "' --tail 0 -b 256";
    const Sound vst = render(build / "StereoDrive.so", options, work / "drive-vst.wav");
    const Sound lv2 = render(build / "StereoDrive.lv2", options, work / "drive-lv2.wav");
    expect_clap_file(build / "StereoDrive.clap", "org.example.stereo-drive", {"audio-effect", "stereo"});
    const Sound clap = render(build / "StereoDrive.clap", options, work / "drive-clap.wav");
    ASSERT_EQ(vst.channels, 2);
    ASSERT_EQ(vst.frames(), dry.frames());
    EXPECT_EQ(vst.samples, lv2.samples);
    EXPECT_EQ(vst.samples, clap.samples);
    EXPECT_TRUE(all_finite(vst));
    EXPECT_NE(vst.samples, dry.samples);
}

TEST_F(Kit, OwnInstrumentOfOneOutputBuildsInEveryFormatAndSoundsTheSameInEach)
{
    const fs::path build = work / "tone-build";
    ASSERT_EQ(tone_status, 0) << read_file(build / "configure.txt") << read_file(build / "log.txt");
    const std::string description = read_file(build / "KitTone.lv2" / "KitTone.ttl");
    EXPECT_NE(description.find("lv2:InstrumentPlugin"), std::string::npos);
    EXPECT_NE(description.find("<urn:orvek:KitTone>"), std::string::npos);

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
    EXPECT_NEAR(peak, 0.25f, 1e-3f);
}

TEST_F(Kit, DescriptionTheFormatsCannotCarryStopsTheBuildNamingTheControl)
{
    const fs::path build = work / "refused-build";
    EXPECT_NE(refused_status, 0);
    const std::string log = read_file(build / "log.txt");
    EXPECT_NE(log.find("KitRefused: control \"Note\": initial value 200 is outside its range 0 .. 127"),
              std::string::npos)
        << log;
    EXPECT_FALSE(fs::exists(build / "KitRefused.so"));
    EXPECT_FALSE(fs::exists(build / "KitRefused.lv2" / "KitRefused.so"));
    EXPECT_FALSE(fs::exists(build / "KitRefused.clap"));
}

}  // namespace
