// Qtractor's plug-in scanner (Debian's qtractor), the program the
// workstation runs on each plug-in file before it offers the plug-in: fed
// "CLAP:" and a file's absolute path on standard input, it loads the file
// as a CLAP host, offering the plug-in no host extension at all, and
// answers one line for each plug-in of the file:
// CLAP|name|audio in:out|MIDI in:out|controls in:out|flags|file|index|id.
// Both editions and the example effect are listed from their .clap files.
// Skipped where Qtractor is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host_run.h"

namespace {

std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> parts;
    std::istringstream text(line);
    for (std::string part; std::getline(text, part, '|');) parts.push_back(part);
    return parts;
}

struct Scanned {
    const char* file;
    const char* name;
    const char* audio;     // inputs:outputs
    const char* midi;      // inputs:outputs
    const char* controls;  // parameters the host sets : meters
};

void PrintTo(const Scanned& s, std::ostream* out) { *out << s.name; }

class QtractorScanner : public testing::TestWithParam<Scanned> {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(QTRACTOR_SCANNER_PATH))
            GTEST_SKIP() << "Qtractor's plug-in scanner is not installed (" << QTRACTOR_SCANNER_PATH
                         << "); as root: apt-get install qtractor";
    }

    // The scanner's answer to one request line, with no display to open
    // and an empty home for the plug-ins' tuning files.
    RunResult scan(const std::string& request)
    {
        const std::string folder = home.path().string();
        return run_program({"/bin/sh", "-c", "printf '%s\\n' \"$1\" | \"$0\"", QTRACTOR_SCANNER_PATH, request},
                           {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=offscreen", "ORVEK_HOME=" + folder,
                            "HOME=" + folder});
    }

    TempDir home;
};

TEST_P(QtractorScanner, ListsThePluginOfTheClapFile)
{
    const Scanned& s = GetParam();
    const std::string path = std::filesystem::canonical(s.file).string();
    const RunResult result = scan("CLAP:" + path);
    ASSERT_EQ(result.status, 0) << result.err;

    std::vector<std::vector<std::string>> lines;
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);)
        if (line.rfind("CLAP|", 0) == 0) lines.push_back(fields(line));
    ASSERT_EQ(lines.size(), 1u) << result.out << result.err;
    const std::vector<std::string>& line = lines.front();
    ASSERT_EQ(line.size(), 9u) << result.out;
    EXPECT_EQ(line[1], s.name);
    EXPECT_EQ(line[2], s.audio);
    EXPECT_EQ(line[3], s.midi);
    EXPECT_EQ(line[4], s.controls);
    EXPECT_EQ(line[6], path);
    EXPECT_EQ(line[7], "0");
}

// The editions have no meter; with no tuning files the polyphonic edition
// has "polyphony" and no "tuning".
const Scanned scanned[] = {
    {ORVEK_CLAP_PATH, "Morvandel_42qx", "0:2", "1:0", "16:0"},
    {POLY_CLAP_PATH, "Morvandel_42qx Poly", "0:2", "1:0", "15:0"},
    {EFFECT_CLAP_PATH, "StereoDrive", "2:2", "0:0", "4:1"},
};

INSTANTIATE_TEST_SUITE_P(EditionsAndEffect, QtractorScanner, testing::ValuesIn(scanned),
                         [](const testing::TestParamInfo<Scanned>& each) {
                             std::string name = each.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

}  // namespace
