// The factory preset file read against Morvandel_42qx's own controls: a good
// file gives its presets in order, with each setting's control and value, and
// each kind of mistake is refused with the file, the line and the problem.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "factory_presets.h"
#include "instrument.h"

namespace {

namespace fs = std::filesystem;

// A preset file in a folder of this test's own under the build folder,
// removed with it (tests may run at once).
fs::path test_folder()
{
    // The suite and test names together make the folder unique. A parameterised test has slashes
    // in both, so Table/FactoryPresetMistakes.AreRefusedWithFileAndLine/0 becomes
    // Table.FactoryPresetMistakes.AreRefusedWithFileAndLine.0, one folder rather than three nested
    // ones.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    name += std::string(".") + testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
        if (c == '/') c = '.';
    return fs::path(FACTORY_PRESET_TEST_DIR) / name;
}

class PresetFile {
public:
    explicit PresetFile(const std::string& text) : path_(test_folder() / "sounds.txt")
    {
        fs::create_directories(path_.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before a test reads the path.
        std::ofstream(path_) << text;
    }
    ~PresetFile()
    {
        // The overload taking an error_code does not throw on a file system error; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(path_.parent_path(), ignored);
    }
    // A copy would remove the folder while the other object still names it.
    PresetFile(const PresetFile&) = delete;
    PresetFile& operator=(const PresetFile&) = delete;
    std::string path() const { return path_.string(); }

private:
    fs::path path_;
};

TEST(FactoryPresets, ReadsNamesAndSettingsBySymbolOrName)
{
    const Instrument instrument(48000);
    const PresetFile file("# sounds\n\n[Deep Bass]\nLow Pass Freq = 0.3   # dark\nratio=0.5\n[Bell]\ntorque = 1\n");
    const FactoryPresetFile read = read_factory_presets(file.path(), instrument);
    // The message is evaluated only when the assertion fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(read.problems.empty()) << read.problems.front();
    ASSERT_EQ(read.presets.size(), 2u);
    EXPECT_EQ(read.presets[0].name, "Deep Bass");
    ASSERT_EQ(read.presets[0].settings.size(), 2u);
    // A setting is a pair of control index and value; the index is turned back into a name here,
    // which shows that "ratio" and "torque" in the file reached the intended controls.
    EXPECT_EQ(instrument.parameter(read.presets[0].settings[0].first).name, "Low Pass Freq");
    EXPECT_EQ(read.presets[0].settings[0].second, 0.3);
    EXPECT_EQ(instrument.parameter(read.presets[0].settings[1].first).name, "ratio");
    EXPECT_EQ(read.presets[1].name, "Bell");
    EXPECT_EQ(instrument.parameter(read.presets[1].settings[0].first).name, "Torque");
    EXPECT_EQ(factory_preset_file_stem("Deep Bass"), "Deep_Bass");

    Instrument played(48000);
    apply_factory_preset(read.presets[0], played);
    // The file's value is compared exactly as a double above, but the instrument answers a float,
    // hence the tolerant comparison.
    EXPECT_FLOAT_EQ(played.value(read.presets[0].settings[0].first), 0.3f);
}

struct Mistake {
    const char* name;
    const char* text;
    const char* problem;  // after "FILE:"
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter by its
// short name.
void PrintTo(const Mistake& m, std::ostream* out) { *out << m.name; }

class FactoryPresetMistakes : public testing::TestWithParam<Mistake> {};

TEST_P(FactoryPresetMistakes, AreRefusedWithFileAndLine)
{
    const PresetFile file(GetParam().text);
    const FactoryPresetFile read = read_factory_presets(file.path(), Instrument(48000));
    // Exactly one problem is expected: a mistake must not set off further reports.
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems[0], file.path() + ":" + GetParam().problem);
}

const Mistake mistakes[] = {
    {"unknown_control", "[A]\nratio = 1\nbrightness = 3\n", "3: unknown control \"brightness\" (not a symbol or name of Morvandel_42qx)"},
    {"above_the_range", "[A]\nratio = 8.5\n", "2: control \"ratio\": 8.5 is outside its range 0 .. 8"},
    {"below_the_range", "[A]\n\n# low\nTorque = 0.1\n", "4: control \"Torque\": 0.1 is outside its range 0.125 .. 1"},
    {"not_a_number", "[A]\nindex = lots\n", "2: control \"index\": \"lots\" is not a number"},
    {"not_finite", "[A]\nindex = nan\n", "2: control \"index\": \"nan\" is not a number"},
    {"set_twice", "[A]\nindex = 1\nindex = 2\n", "3: control \"index\" is set twice in this preset"},
    {"before_a_name", "ratio = 1\n[A]\n", "1: a setting before the first [Name]"},
    {"no_equals", "[A]\nratio 1\n", "2: expected [Name] or control = value, got \"ratio 1\""},
    {"same_name", "[Pad]\n[pad]\n", "2: a second preset named \"pad\""},
    {"bad_character", "[Pad_1]\n", "1: preset name \"Pad_1\" may hold letters, digits, spaces and - + ' ( ) . , & only"},
    {"unclosed_name", "[Pad\n", "1: a preset's name ends with ']'"},
    {"empty_name", "[ ]\n", "1: a preset needs a name"},
    {"no_preset", "# nothing\n", " no preset (a preset starts with a line [Name])"},
};

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique,
// which binds the name column of the table.
INSTANTIATE_TEST_SUITE_P(Table, FactoryPresetMistakes, testing::ValuesIn(mistakes),
                         [](const testing::TestParamInfo<Mistake>& test) { return std::string(test.param.name); });

}  // namespace
