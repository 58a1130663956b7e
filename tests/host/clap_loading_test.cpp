// orvek-render with CLAP plug-ins: found by id or name in the CLAP folders
// or taken from a file, refused with the reason when they cannot be (files
// wrong in one way each: tests/host/fixtures/broken_clap.cpp); their state
// bytes as presets, and the factory sounds of the LV2 bundle beside.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "host_run.h"

namespace {

namespace fs = std::filesystem;

// The "module:" line of a listing: the file the plug-in was loaded from.
std::string listed_file(const std::string& listing)
{
    const std::string label = "module:";
    const size_t at = listing.find(label);
    if (at == std::string::npos) return "";
    const size_t start = listing.find_first_not_of(' ', at + label.size());
    return listing.substr(start, listing.find('\n', start) - start);
}

// A folder for CLAP_PATH: a copy of the polyphonic edition under a
// subfolder, beside a file that is no library at all.
class ClapPathFolder {
public:
    ClapPathFolder()
    {
        fs::create_directories(dir.path() / "vendor");
        fs::copy_file(POLY_CLAP_PATH, copy);
        write_bytes(dir / "aaa_not_a_library.clap", {'n', 'o', 't', '\n'});
    }
    TempDir dir;
    // As the host names what it finds: without symbolic links.
    const std::string path = fs::canonical(dir.path()).string();
    const std::string copy = path + "/vendor/poly_copy.clap";
};

struct Choice {
    const char* name;
    std::vector<std::string> arguments;  // "{path}" is the CLAP_PATH folder
    bool with_clap_path;
    int status;
    const char* found;  // the file listed, or a part of the error; "{copy}" is the copy
};

void PrintTo(const Choice& c, std::ostream* out) { *out << c.name; }

const Choice choices[] = {
    {"id_in_the_build_folder", {"--clap", "orvek.Morvandel_42qx_Poly"}, false, 0, POLY_CLAP_PATH},
    {"name_in_any_case", {"--clap", "morvandel_42QX poly"}, false, 0, POLY_CLAP_PATH},
    {"last_part_of_the_id", {"--clap", "StereoDrive"}, false, 0, EFFECT_CLAP_PATH},
    {"clap_path_first_and_its_subfolders", {"--clap", "orvek.Morvandel_42qx_Poly"}, true, 0, "{copy}"},
    {"file_with_its_only_plugin", {"-m", ORVEK_CLAP_PATH}, false, 0, ORVEK_CLAP_PATH},
    {"file_and_the_id_of_its_plugin", {"-m", ORVEK_CLAP_PATH, "--clap", "orvek.Morvandel_42qx"}, false, 0,
     ORVEK_CLAP_PATH},
    {"unknown_id", {"--clap", "org.example.nothing"}, true, 1,
     "no CLAP plug-in \"org.example.nothing\" in the CLAP folders ({path}"},
    {"id_the_file_does_not_have", {"-m", ORVEK_CLAP_PATH, "--clap", "orvek.StereoDrive"}, false, 1,
     "has no plug-in \"orvek.StereoDrive\" (it has orvek.Morvandel_42qx)"},
    {"file_that_is_no_library", {"-m", "{path}/aaa_not_a_library.clap"}, false, 1, "cannot load the CLAP file"},
    {"both_an_lv2_and_a_clap_plugin", {"--clap", "orvek.StereoDrive", "--lv2", EFFECT_LV2_URI}, false, 2,
     "--lv2 and --clap each name a plug-in; give one"},
    {"clap_id_with_a_vst_module", {"-m", ORVEK_MODULE_PATH, "--clap", "orvek.Morvandel_42qx"}, false, 2,
     "is not one (FILE.clap)"},
    {"meter_set", {"-m", EFFECT_CLAP_PATH, "--set", "Level=3"}, false, 2, "\"Level\" is a meter: the plug-in writes it"},
};

class FindingAClapPlugin : public testing::TestWithParam<Choice> {};

TEST_P(FindingAClapPlugin, TakesTheOneNamedOrSaysWhy)
{
    const Choice& c = GetParam();
    ClapPathFolder folder;
    const auto filled = [&](std::string text) {
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{path}", folder.path},
                                         {"{copy}", folder.copy}}) {
            const size_t at = text.find(key);
            if (at != std::string::npos) text.replace(at, key.size(), value);
        }
        return text;
    };
    std::vector<std::string> command{ORVEK_RENDER_PATH};
    for (const std::string& argument : c.arguments) command.push_back(filled(argument));
    command.push_back("--list");
    const RunResult result =
        run_program(command, {c.with_clap_path ? "CLAP_PATH=" + folder.path : "CLAP_PATH="});
    ASSERT_EQ(result.status, c.status) << result.out << result.err;
    if (c.status == 0) {
        EXPECT_EQ(listed_file(result.out), filled(c.found));
        EXPECT_NE(result.out.find("format:         CLAP\n"), std::string::npos) << result.out;
    } else {
        EXPECT_NE(result.err.find(filled(c.found)), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, FindingAClapPlugin, testing::ValuesIn(choices),
                         [](const testing::TestParamInfo<Choice>& each) { return std::string(each.param.name); });

// A file wrong in one way, loaded or rendered: refused with the reason, or,
// when the plug-in crashes, the crash reported; and never an output.
struct Fault {
    const char* name;
    const char* file;
    bool renders;  // rendered to a file rather than listed
    int status;
    const char* message;  // a part of the error; "{file}" is the file
};

void PrintTo(const Fault& f, std::ostream* out) { *out << f.name; }

const Fault faults[] = {
    {"no_entry", CLAP_FIXTURE_NO_CLAP_ENTRY_PATH, false, 1,
     "not a CLAP plug-in: \"{file}\" has no entry (the symbol clap_entry)"},
    {"draft_version", CLAP_FIXTURE_DRAFT_CLAP_VERSION_PATH, false, 1, "speaks CLAP 0.26.0, and this host 1.x"},
    {"entry_init_refuses", CLAP_FIXTURE_ENTRY_INIT_REFUSES_PATH, false, 1, "its entry's init refused"},
    {"crashes_in_entry_init", CLAP_FIXTURE_CRASHES_IN_ENTRY_INIT_PATH, false, 1,
     "the CLAP file \"{file}\" crashed while loading (SIGSEGV)"},
    {"no_plugin_factory", CLAP_FIXTURE_NO_PLUGIN_FACTORY_PATH, false, 1, "it has no plug-in factory"},
    {"no_plugin_instance", CLAP_FIXTURE_NO_PLUGIN_INSTANCE_PATH, false, 1,
     "made no instance of \"org.example.broken\""},
    {"plugin_init_refuses", CLAP_FIXTURE_PLUGIN_INIT_REFUSES_PATH, false, 1,
     "the CLAP plug-in \"org.example.broken\" of \"{file}\" refused its init"},
    {"refuses_to_activate", CLAP_FIXTURE_REFUSES_TO_ACTIVATE_PATH, true, 1,
     "refused to activate at 48000 Hz for blocks up to 512 frames"},
    {"crashes_while_rendering", CLAP_FIXTURE_CRASHES_IN_CLAP_PROCESS_PATH, true, 128 + SIGSEGV,
     "orvek-render: crashed (SIGSEGV); nothing was written"},
};

class FaultyClapFile : public testing::TestWithParam<Fault> {};

TEST_P(FaultyClapFile, IsRefusedWithTheReason)
{
    const Fault& f = GetParam();
    TempDir out;
    std::vector<std::string> arguments{"-m", f.file};
    if (f.renders)
        arguments.insert(arguments.end(), {"-t", "0.1", out / "a.wav"});
    else
        arguments.push_back("--list");
    const RunResult result = run_host(arguments);
    EXPECT_EQ(result.status, f.status) << result.err;
    std::string message = f.message;
    const size_t at = message.find("{file}");
    if (at != std::string::npos) message.replace(at, 6, f.file);
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_TRUE(fs::is_empty(out.path()));
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultyClapFile, testing::ValuesIn(faults),
                         [](const testing::TestParamInfo<Fault>& each) { return std::string(each.param.name); });

// A preset is the plug-in's state bytes: saved, loaded into a fresh
// instance and saved again they are the same bytes, and the render from
// them is the render from the settings they were saved with.
TEST(ClapPresets, StateBytesRoundTripAndRenderTheSame)
{
    TempDir dir;
    const std::vector<std::string> settings{"--set", "Gain=2.5", "--set", "Torque=0.625", "--set", "polyphony=3"};
    std::vector<std::string> save{"-q", "-m", POLY_CLAP_PATH};
    save.insert(save.end(), settings.begin(), settings.end());
    save.insert(save.end(), {"--save-preset", dir / "sound.state"});
    ASSERT_EQ(run_host(save).status, 0);
    const RunResult again =
        run_host({"-q", "-m", POLY_CLAP_PATH, "--load-preset", dir / "sound.state", "--save-preset", dir / "again.state"});
    ASSERT_EQ(again.status, 0) << again.err;
    const std::vector<unsigned char> bytes = read_bytes(dir / "sound.state");
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(read_bytes(dir / "again.state"), bytes);

    const std::vector<std::string> play{"-q", "-m", POLY_CLAP_PATH, "--midi", ORVEK_DEMO_CHORDS, "-f", "float"};
    std::vector<std::string> from_settings = play, from_preset = play;
    from_settings.insert(from_settings.end(), settings.begin(), settings.end());
    from_settings.push_back(dir / "settings.wav");
    from_preset.insert(from_preset.end(), {"--load-preset", dir / "sound.state", dir / "preset.wav"});
    ASSERT_EQ(run_host(from_settings).status, 0);
    ASSERT_EQ(run_host(from_preset).status, 0);
    EXPECT_EQ(read_sound(dir / "settings.wav").samples, read_sound(dir / "preset.wav").samples);
}

// Bytes the plug-in cannot take are refused, with status 1 and no output.
TEST(ClapPresets, DamagedOrForeignStateIsRefused)
{
    TempDir dir;
    ASSERT_EQ(run_host({"-q", "-m", ORVEK_CLAP_PATH, "--save-preset", dir / "mono.state"}).status, 0);
    ASSERT_EQ(run_host({"-q", "-m", EFFECT_CLAP_PATH, "--save-preset", dir / "effect.state"}).status, 0);
    std::vector<unsigned char> bytes = read_bytes(dir / "mono.state");
    ASSERT_GT(bytes.size(), 8u);
    write_bytes(dir / "truncated.state", std::vector<unsigned char>(bytes.begin(), bytes.end() - 3));
    write_bytes(dir / "empty.state", {});
    for (const char* preset : {"truncated.state", "empty.state", "effect.state"}) {
        const RunResult result =
            run_host({"-m", ORVEK_CLAP_PATH, "--load-preset", dir / preset, "--set", "gate=1", dir / "out.wav"});
        EXPECT_EQ(result.status, 1) << preset;
        const std::string refusal =
            "cannot load preset \"" + dir / preset + "\": the plug-in \"orvek.Morvandel_42qx\" refuses it";
        EXPECT_NE(result.err.find(refusal), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(dir / "out.wav")) << preset;
    }
}

// The factory sounds of a CLAP file are those of the LV2 bundle of the same
// name beside it, listed alike; a file with no bundle beside it has none.
TEST(ClapPresets, FactorySoundsAreThoseOfTheBundleBeside)
{
    const auto presets_of = [](const std::vector<std::string>& plugin) {
        std::vector<std::string> arguments = plugin;
        arguments.push_back("--list");
        const RunResult result = run_host(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out.substr(std::min(result.out.find("\npresets:"), result.out.size()));
    };
    const std::string clap = presets_of({"-m", POLY_CLAP_PATH});
    EXPECT_EQ(clap, presets_of({"--lv2", "urn:orvek:Morvandel_42qx_Poly"}));
    EXPECT_NE(clap.find("\npresets:        16 (--preset NAME)\n"), std::string::npos) << clap;
    EXPECT_NE(clap.find("\n       Glass Pad\n"), std::string::npos) << clap;

    ClapPathFolder folder;
    EXPECT_EQ(presets_of({"-m", folder.copy}), "\npresets:        0\n");
    const RunResult none = run_host({"-m", folder.copy, "--preset", "Glass Pad", "--list"});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("has no factory preset \"Glass Pad\" (it has none)"), std::string::npos) << none.err;
}

}  // namespace
