// LV2 presets that --save-preset writes, as other hosts read them: each file
// is a preset of its own, named after the file, whether lilv finds it in a
// bundle beside others, reads it by its path (as `jalv -l` does) or jalv
// itself lists and loads it; older files, whose subjects were all one URI,
// still load with --load-preset.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "host_run.h"

namespace {

namespace fs = std::filesystem;

const char* const mono_uri = "urn:orvek:Morvandel_42qx";

// Two sounds saved from the same plug-in, and the port values each holds.
struct SavedSound {
    std::string file;
    std::string label;
    std::vector<std::string> settings;
    std::map<std::string, float> ports;  // by lv2:symbol
};

const std::vector<SavedSound> sounds = {
    {"Bright Pad.ttl", "Bright Pad", {"Gain=4", "freq=440"}, {{"gain", 4.0f}, {"freq", 440.0f}, {"torque", 0.333f}}},
    {"dark.ttl", "dark", {"Gain=2", "Torque=0.625"}, {{"gain", 2.0f}, {"freq", 200.0f}, {"torque", 0.625f}}},
};

// The test's paths hold no character a file URI escapes but blanks.
std::string file_uri(const fs::path& path) { return "file://" + std::regex_replace(path.string(), std::regex(" "), "%20"); }

class UriMap {
public:
    LV2_URID_Map* map() { return &map_; }

private:
    static LV2_URID id(LV2_URID_Map_Handle self, const char* uri)
    {
        auto& ids = static_cast<UriMap*>(self)->ids_;
        return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
    }
    std::map<std::string, LV2_URID> ids_;
    LV2_URID_Map map_{this, id};
};

// What a host takes from a preset: its label and its port values.
struct ReadPreset {
    std::string uri, label;
    std::map<std::string, float> ports;
};

ReadPreset read_state(const LilvState* state, UriMap& uris, const std::string& uri)
{
    struct Values {
        std::map<std::string, float> ports;
        LV2_URID float_type;
    } values{{}, uris.map()->map(uris.map()->handle, LV2_ATOM__Float)};
    lilv_state_emit_port_values(
        state,
        [](const char* symbol, void* self, const void* value, uint32_t size, uint32_t type) {
            auto* into = static_cast<Values*>(self);
            if (type == into->float_type && size == sizeof(float)) into->ports[symbol] = *static_cast<const float*>(value);
        },
        &values);
    const char* label = lilv_state_get_label(state);
    return {uri, label ? label : "", values.ports};
}

void expect_holds(const ReadPreset& read, const SavedSound& sound)
{
    EXPECT_EQ(read.label, sound.label) << read.uri;
    for (const auto& [symbol, value] : sound.ports) {
        ASSERT_TRUE(read.ports.count(symbol)) << symbol << " in " << read.uri;
        EXPECT_FLOAT_EQ(read.ports.at(symbol), value) << symbol << " in " << read.uri;
    }
}

// The sounds saved into a bundle of presets in a folder of LV2 bundles, with
// the manifest that lists them, as a user installs presets under ~/.lv2.
class SavedLv2Presets : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(bundle);
        std::string manifest =
            "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
            "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
            "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n";
        for (const SavedSound& sound : sounds) {
            std::vector<std::string> arguments = {"-q", "--lv2", mono_uri};
            for (const std::string& setting : sound.settings) arguments.insert(arguments.end(), {"--set", setting});
            arguments.insert(arguments.end(), {"--save-preset", (bundle / sound.file).string()});
            const RunResult saved = run_host(arguments);
            ASSERT_EQ(saved.status, 0) << saved.err;
            const std::string name = "<" + std::regex_replace(sound.file, std::regex(" "), "%20") + ">";
            manifest += name + " a pset:Preset ;\n\tlv2:appliesTo <" + mono_uri + "> ;\n\trdfs:seeAlso " + name + " .\n";
        }
        write_bytes((bundle / "manifest.ttl").string(), {manifest.begin(), manifest.end()});
    }

    TempDir dir;
    const fs::path folders = dir.path() / "lv2";
    const fs::path bundle = folders / "saved.lv2";
};

// lilv lists one preset per file, at the file's URI with the file's name as
// its label; its state of each holds the values saved.
TEST_F(SavedLv2Presets, ListedApartByLilvEachWithItsLabelAndValues)
{
    UriMap uris;
    LilvWorld* world = lilv_world_new();
    LilvNode* path = lilv_new_string(world, (std::string(LV2_BUILD_DIR) + ":" + folders.string()).c_str());
    lilv_world_set_option(world, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(world);
    LilvNode* plugin_uri = lilv_new_uri(world, mono_uri);
    LilvNode* preset_class = lilv_new_uri(world, LV2_PRESETS__Preset);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), plugin_uri);
    ASSERT_NE(plugin, nullptr);

    std::map<std::string, ReadPreset> saved;  // by URI, of those in the bundle
    LilvNodes* presets = lilv_plugin_get_related(plugin, preset_class);
    LILV_FOREACH (nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        const std::string uri = lilv_node_as_uri(preset);
        if (uri.rfind(file_uri(bundle), 0) != 0) continue;
        lilv_world_load_resource(world, preset);
        LilvState* state = lilv_state_new_from_world(world, uris.map(), preset);
        ASSERT_NE(state, nullptr) << uri;
        saved[uri] = read_state(state, uris, uri);
        lilv_state_free(state);
    }
    lilv_nodes_free(presets);
    EXPECT_EQ(saved.size(), sounds.size());
    for (const SavedSound& sound : sounds) {
        const std::string uri = file_uri(bundle / sound.file);
        ASSERT_TRUE(saved.count(uri)) << uri;
        expect_holds(saved.at(uri), sound);
    }
    lilv_node_free(preset_class);
    lilv_node_free(plugin_uri);
    lilv_world_free(world);
}

// Read by its path, a file is the state of its own URI (`jalv -l FILE`); a
// copy under another name is whole too.
TEST_F(SavedLv2Presets, ReadByPathAsTheirOwnSubject)
{
    const fs::path copy = dir.path() / "copied under another name.ttl";
    fs::copy_file(bundle / sounds[1].file, copy);
    std::vector<std::pair<fs::path, const SavedSound*>> files = {{copy, &sounds[1]}};
    for (const SavedSound& sound : sounds) files.push_back({bundle / sound.file, &sound});

    UriMap uris;
    LilvWorld* world = lilv_world_new();
    for (const auto& [file, sound] : files) {
        LilvState* state = lilv_state_new_from_file(world, uris.map(), nullptr, file.c_str());
        ASSERT_NE(state, nullptr) << file;
        EXPECT_STREQ(lilv_node_as_uri(lilv_state_get_plugin_uri(state)), mono_uri);
        EXPECT_STREQ(lilv_node_as_uri(lilv_state_get_uri(state)), file_uri(file).c_str());
        expect_holds(read_state(state, uris, file.string()), *sound);
        lilv_state_free(state);
    }
    lilv_world_free(world);
}

// The label is the file's name without its last extension, in Turtle that
// lilv reads whatever the name holds: quotes, a backslash, UTF-8, and
// bytes that are not UTF-8 (each shown as U+FFFD).
TEST(SavedLv2PresetLabel, IsTheFileNameReadableByLilv)
{
    const struct {
        std::string file, label;
    } cases[] = {
        {"bright.ttl", "bright"},
        {"bright.v2.ttl", "bright.v2"},
        {"no extension", "no extension"},
        {"\"quoted\" and\\.ttl", "\"quoted\" and\\"},
        {"Gl\xc3\xa4serne Fl\xc3\xb6te.ttl", "Gl\xc3\xa4serne Fl\xc3\xb6te"},
        {"cut\xe2\x82 and \xff.ttl", "cut\xef\xbf\xbd\xef\xbf\xbd and \xef\xbf\xbd"},
    };
    TempDir dir;
    UriMap uris;
    LilvWorld* world = lilv_world_new();
    for (const auto& c : cases) {
        const RunResult saved = run_host({"-q", "--lv2", mono_uri, "--save-preset", dir / c.file});
        ASSERT_EQ(saved.status, 0) << c.file << ": " << saved.err;
        LilvState* state = lilv_state_new_from_file(world, uris.map(), nullptr, (dir / c.file).c_str());
        ASSERT_NE(state, nullptr) << c.file;
        const char* label = lilv_state_get_label(state);
        EXPECT_EQ(label ? std::string(label) : "(none)", c.label) << c.file;
        lilv_state_free(state);
    }
    lilv_world_free(world);
}

// Its own file back into orvek-render, and one saved before presets had
// their own URI and label (every one's subject urn:orvek-render:preset).
TEST_F(SavedLv2Presets, LoadBackIntoTheHostOlderFilesToo)
{
    const std::vector<unsigned char> bytes = read_bytes((bundle / sounds[1].file).string());
    std::string older = std::regex_replace(std::string(bytes.begin(), bytes.end()), std::regex("\n<>\n"),
                                           "\n<urn:orvek-render:preset>\n");
    older = std::regex_replace(older, std::regex("\trdfs:label \"dark\" ;\n"), "");
    ASSERT_EQ(older.find("<>"), std::string::npos) << older;
    ASSERT_EQ(older.find("rdfs:label"), std::string::npos) << older;
    write_bytes(dir / "older.ttl", {older.begin(), older.end()});

    for (const std::string& file : {(bundle / sounds[1].file).string(), dir / "older.ttl"}) {
        const RunResult listed = run_host({"--lv2", mono_uri, "--load-preset", file, "--list"});
        ASSERT_EQ(listed.status, 0) << file << ": " << listed.err;
        EXPECT_EQ(listed_display(listed.out, "Gain"), "2") << file;
        EXPECT_EQ(listed_display(listed.out, "Torque"), "0.625") << file;
    }
}

// jalv itself, offline against JACK's dummy back end: it lists both presets
// of the bundle by their labels, applies one by URI, and starts from a file
// with -l. JACK's shared memory lives in a private /dev/shm (a mount
// namespace, so the test needs root), which leaves nothing behind.
TEST_F(SavedLv2Presets, JalvListsBothAndLoadsEach)
{
    for (const char* program : {"/usr/bin/jalv", "/usr/bin/jackd", "/usr/bin/jack_wait", "/usr/bin/unshare"})
        if (!fs::exists(program)) GTEST_SKIP() << program << " is missing; as root: apt-get install jalv jackd2";
    if (run_program({"unshare", "--mount", "true"}).status != 0)
        GTEST_SKIP() << "no private mount namespace for JACK's shared memory here (the test needs root)";

    // $1: jalv's commands, on its standard input; then its arguments.
    const std::string script =
        "mount -t tmpfs orvek-jack /dev/shm || exit 90\n"
        "server=orvek-test-$$\n"
        "jackd --no-realtime -n \"$server\" -d dummy -r 48000 -p 256 >/dev/null 2>&1 & jack=$!\n"
        "JACK_DEFAULT_SERVER=$server jack_wait -w -t 10 >/dev/null || { kill $jack; exit 91; }\n"
        "commands=$1; shift\n"
        "printf '%s' \"$commands\" | JACK_DEFAULT_SERVER=$server timeout -k 5 60 jalv -n orvek-test \"$@\"\n"
        "status=$?\n"
        "kill $jack; wait $jack\n"
        "exit $status\n";
    const std::vector<std::string> environment = {"LV2_PATH=" + std::string(LV2_BUILD_DIR) + ":" + folders.string(),
                                                  "HOME=" + dir.path().string()};
    const auto jalv = [&](const std::string& commands, const std::vector<std::string>& arguments) {
        std::vector<std::string> command = {"unshare", "--mount", "--propagation", "private", "sh", "-c",
                                            script,    "jalv-run", commands};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return run_program(command, environment);
    };
    // The value jalv prints for a control ("gain = 2.000000"), first after from.
    const auto value_of = [](const std::string& out, const std::string& symbol, size_t from = 0) {
        std::smatch match;
        const std::string after = out.substr(std::min(from, out.size()));
        std::regex_search(after, match, std::regex("(^|\n)" + symbol + " = ([-0-9.]+)"));
        return match.empty() ? -1.0 : std::stod(match[2]);
    };

    // The controls it prints after the listing are those of the preset applied.
    const RunResult listed = jalv("presets\npreset " + file_uri(bundle / sounds[1].file) + "\ncontrols\n", {mono_uri});
    ASSERT_EQ(listed.status, 0) << listed.out << listed.err;
    size_t listing_end = 0;
    for (const SavedSound& sound : sounds) {
        const std::string line = file_uri(bundle / sound.file) + " (" + sound.label + ")\n";
        const size_t at = listed.out.find(line);
        ASSERT_NE(at, std::string::npos) << line << " in\n" << listed.out;
        listing_end = std::max(listing_end, at + line.size());
    }
    for (const auto& [symbol, value] : sounds[1].ports)
        EXPECT_NEAR(value_of(listed.out, symbol, listing_end), value, 1e-6) << symbol << " in\n" << listed.out;

    for (const SavedSound& sound : sounds) {
        const RunResult loaded = jalv("", {"-l", (bundle / sound.file).string()});
        ASSERT_EQ(loaded.status, 0) << loaded.out << loaded.err;
        for (const auto& [symbol, value] : sound.ports)
            EXPECT_NEAR(value_of(loaded.out, symbol), value, 1e-6) << symbol << " in\n" << loaded.out;
    }
}

}  // namespace
