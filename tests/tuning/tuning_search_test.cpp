/*
 * Checks which directory scan_tuning_directories reads for given values of ORVEK_HOME and HOME.
 * Each table row lays out files under a scratch directory, sets or unsets the two variables,
 * enters the directory and compares the names found. The environment and the working directory
 * belong to the whole process, so guards put them back afterwards.
 */
#include "tuning_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tuning_test {
namespace {

struct SearchCase {
    const char* label;
    const char* orvek_home;  // under the scratch directory; null: unset
    const char* home;        // under the scratch directory; null: unset
    // Files under the scratch directory, which is also the working directory.
    // A name starting with "bad" holds a malformed message; a path ending in
    // "/" is an empty directory.
    std::vector<std::string> files;
    std::vector<std::string> expected;
};

void PrintTo(const SearchCase& param, std::ostream* out) { *out << param.label; }

// One file for each of the four candidate places, each with its own letter, so the name that comes
// back tells which directory was read.
const std::vector<std::string> every_place = {
    "oh/tuning/o.syx",
    "home/.orvek/tuning/h.syx",
    "home/Library/Orvek/Tuning/f.syx",
    ".orvek/tuning/r.syx",
};

// The rows fix the order: ORVEK_HOME wins, then HOME, then the working directory, and just one of
// them is tried. If it yields no usable entry, Library/Orvek/Tuning under HOME is read, provided
// HOME is set. In the row with the missing ORVEK_HOME directory, h and r exist but are passed over
// and f is found.
const SearchCase search_cases[] = {
    {"orvek_home_first", "oh", "home", every_place, {"o"}},
    {"home_without_orvek_home", nullptr, "home", every_place, {"h"}},
    {"working_directory_without_either", nullptr, nullptr, every_place, {"r"}},
    {"orvek_home_without_home", "oh", nullptr, every_place, {"o"}},
    {"fallback_when_orvek_home_dir_missing", "oh", "home",
     {"home/.orvek/tuning/h.syx", "home/Library/Orvek/Tuning/f.syx", ".orvek/tuning/r.syx"},
     {"f"}},
    {"fallback_when_only_rejected_files", "oh", "home",
     {"oh/tuning/bad.syx", "home/Library/Orvek/Tuning/f.syx"},
     {"f"}},
    {"fallback_when_home_dir_empty", nullptr, "home",
     {"home/.orvek/tuning/", "home/Library/Orvek/Tuning/f.syx", "home/Library/Orvek/Tuning/g.syx"},
     {"f", "g"}},
    {"fallback_may_be_empty", "oh", "home", {"oh/tuning/", "home/Library/Orvek/Tuning/"}, {}},
    {"no_fallback_without_home", nullptr, nullptr,
     {".orvek/tuning/", "Library/Orvek/Tuning/f.syx"},
     {}},
    {"no_fallback_with_orvek_home_only", "oh", nullptr,
     {"oh/tuning/bad.syx", ".orvek/tuning/r.syx", "Library/Orvek/Tuning/f.syx"},
     {}},
};

// The guards save both variables before the test body changes them and restore them with the
// fixture, whether the test passes or not.
class TuningSearch : public testing::TestWithParam<SearchCase> {
protected:
    ScratchDir dir;
    EnvGuard orvek_home{"ORVEK_HOME"};
    EnvGuard home{"HOME"};
};

TEST_P(TuningSearch, ScansTheChosenDirectory)
{
    const SearchCase& search = GetParam();
    for (const std::string& file : search.files) {
        // Byte 20 is the last of the 21, so a "bad" file loses its closing 0xF7 and is rejected by
        // its content, not by its name.
        if (file.back() == '/')
            dir.make_dir(file);
        else if (std::filesystem::path(file).filename().string().rfind("bad", 0) == 0)
            dir.write(file, with_byte(octave_message(0x08), 20, 0x00));
        else
            dir.write(file, octave_message(0x08));
    }
    // The temporary string lasts until the end of the statement and setenv copies the text, so no
    // pointer outlives it.
    orvek_home.set(search.orvek_home ? dir.path(search.orvek_home).c_str() : nullptr);
    home.set(search.home ? dir.path(search.home).c_str() : nullptr);
    const CwdGuard inside(dir.path());

    const std::unique_ptr<MTSTunings> tunings(scan_tuning_directories());

    ASSERT_NE(tunings, nullptr);
    EXPECT_EQ(names_of(*tunings), search.expected);
}

INSTANTIATE_TEST_SUITE_P(Environments, TuningSearch, testing::ValuesIn(search_cases),
                         [](const testing::TestParamInfo<SearchCase>& param_info) {
                             return std::string(param_info.param.label);
                         });

TEST(TuningSearchRepeat, EveryCallReadsTheFileSystemAfresh)
{
    ScratchDir dir;
    const EnvGuard orvek_home("ORVEK_HOME");
    const EnvGuard home("HOME");
    orvek_home.set(dir.path("oh").c_str());
    home.set(dir.path("home").c_str());
    dir.write("oh/tuning/first.syx", octave_message(0x08));

    const std::unique_ptr<MTSTunings> before(scan_tuning_directories());
    dir.write("oh/tuning/second.syx", octave_message(0x09));
    const std::unique_ptr<MTSTunings> after(scan_tuning_directories());

    // Both results are still alive, so different addresses mean separate objects; the earlier one
    // must not gain the file written after it was made.
    EXPECT_NE(before.get(), after.get());
    EXPECT_EQ(names_of(*before), (std::vector<std::string>{"first"}));
    EXPECT_EQ(names_of(*after), (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace tuning_test
