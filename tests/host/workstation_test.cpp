// A real workstation with the installed module: Debian's Ardour 7, headless
// through its Lua session interpreter with the "None (Dummy)" backend. Its
// scanner must see the module, a session must play it from a MIDI track and
// export sound, and a session reloaded without its stored parameter values
// must get them back from the chunk alone. Skipped where Ardour is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// "param INDEX VALUE" lines of a script's output.
std::map<int, double> parameters_printed(const std::string& out)
{
    std::map<int, double> values;
    const std::regex line("param ([0-9]+) ([-+0-9.eE]+)");
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
        values[std::stoi((*it)[1])] = std::stod((*it)[2]);
    return values;
}

// The plug-in's processor in a saved session.
std::string processor_block(const std::string& session)
{
    const size_t start = session.find("<Processor id=\"");
    for (size_t at = start; at != std::string::npos; at = session.find("<Processor id=\"", at + 1)) {
        const size_t tag_end = session.find('>', at);
        if (session.substr(at, tag_end - at).find("type=\"lxvst\"") == std::string::npos) continue;
        return session.substr(at, session.find("</Processor>", at) - at);
    }
    return "";
}

std::string chunk_text(const std::string& session)
{
    std::smatch match;
    const std::string block = processor_block(session);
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

float chunk_float(const std::vector<unsigned char>& chunk, size_t index)
{
    float value = 0.0f;
    if (chunk.size() >= 4 * (index + 1)) std::memcpy(&value, chunk.data() + 4 * index, sizeof value);
    return value;
}

class Workstation : public testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(interpreter) || !fs::exists(scanner))
            GTEST_SKIP() << "Ardour 7 is not installed (" << interpreter << ", " << scanner
                         << "); as root: apt-get install ardour";
        fs::create_directories(config / "ardour7");
        fs::create_directories(cache);
        environment = {"XDG_CONFIG_HOME=" + config.string(), "XDG_CACHE_HOME=" + cache.string(),
                       "HOME=" + (work.path() / "home").string(), std::string("LD_LIBRARY_PATH=") + ardour_libraries,
                       "ORVEK_SESSION_DIR=" + session_dir.string(), "ORVEK_SESSION_NAME=synth",
                       "ORVEK_EXPORT_DIR=" + export_dir.string()};
        fs::create_directories(work.path() / "home");
        fs::create_directories(export_dir);
    }

    RunResult lua(const std::string& script, const std::vector<std::string>& more = {})
    {
        std::vector<std::string> env = environment;
        env.insert(env.end(), more.begin(), more.end());
        // A session that never comes back fails the test instead of holding up the run.
        return run_program({"timeout", "--kill-after=10", "300", interpreter,
                            std::string(ORVEK_WORKSTATION_SCRIPTS) + "/" + script},
                           env);
    }

    TempDir work;
    fs::path prefix = work.path() / "prefix";
    fs::path config = work.path() / "config";
    fs::path cache = work.path() / "cache";
    fs::path session_dir = work.path() / "session";
    fs::path export_dir = work.path() / "export";
    std::vector<std::string> environment;
};

TEST_F(Workstation, FindsPlaysSavesAndRestoresTheInstalledModule)
{
    // Installed as a user installs it; Ardour looks in the install's lib/vst.
    const RunResult install = run_program({ORVEK_CMAKE_COMMAND, "--install", ORVEK_BUILD_DIR, "--prefix", prefix.string()});
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    const fs::path module = prefix / "lib" / "vst" / "Morvandel_42qx.so";
    ASSERT_TRUE(fs::exists(module));
    EXPECT_TRUE(fs::exists(prefix / "bin" / "orvek-render"));
    write_text(config / "ardour7" / "config",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ardour>\n  <Config>\n"
               "    <Option name=\"hide-dummy-backend\" value=\"0\"/>\n"
               "    <Option name=\"plugin-path-lxvst\" value=\"" + module.parent_path().string() + "\"/>\n"
               "  </Config>\n</Ardour>\n");

    // Ardour lists a module only when its scan-cache entry is newer, in whole
    // seconds, than the file; the scan has to come a second after it.
    const long long module_time = whole_seconds_mtime(module);
    ASSERT_LE(module_time, static_cast<long long>(std::time(nullptr)) + 1) << "the module's time is in the future";
    while (std::time(nullptr) <= module_time) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const RunResult scan = run_program({scanner, "-f", module.string()}, environment);
    ASSERT_EQ(scan.status, 0) << scan.out << scan.err;
    fs::path entry;
    for (const auto& file : fs::recursive_directory_iterator(cache))
        if (file.path().extension() == ".v2i") entry = file.path();
    ASSERT_FALSE(entry.empty()) << "no scan-cache entry in " << cache << "\n" << scan.out << scan.err;
    EXPECT_GT(whole_seconds_mtime(entry), module_time);
    const std::string description = read_text(entry);
    for (const char* words : {"name=\"Morvandel_42qx\"", "n_inputs=\"0\"", "n_outputs=\"2\"", "n_midi_inputs=\"1\"",
                              "id=\"1513322979\""})
        EXPECT_NE(description.find(words), std::string::npos) << words << " in\n" << description;

    // A session with the module as the instrument of a MIDI track.
    const RunResult created = lua("create_session.lua");
    ASSERT_EQ(created.status, 0) << created.out << created.err;
    EXPECT_NE(created.out.find("plugin name=Morvandel_42qx audio_in=0 audio_out=2 midi_in=1 id=1513322979"),
              std::string::npos)
        << created.out;
    const std::map<int, double> set = parameters_printed(created.out);
    ASSERT_EQ(set.size(), 16u) << created.out;
    EXPECT_DOUBLE_EQ(set.at(13), 1.0);  // gate
    EXPECT_NEAR(set.at(12), 0.2, 1e-6);  // freq

    // The export sounds only through controller 1: the level parameter is 0.
    const Sound exported = read_sound((export_dir / "export.wav").string());
    EXPECT_EQ(exported.channels, 2);
    EXPECT_GE(exported.frames(), 3 * 48000 - 1);
    for (const auto& channel : exported.samples) {
        long long non_finite = 0;
        float peak = 0.0f;
        for (float x : channel) {
            if (!std::isfinite(x)) ++non_finite;
            else peak = std::max(peak, std::fabs(x));
        }
        EXPECT_EQ(non_finite, 0);
        EXPECT_GT(peak, 0.05f);
    }

    // Saved: the chunk holds what was set, beside one stored value per parameter.
    const fs::path saved = session_dir / "synth.ardour";
    const std::string session = read_text(saved);
    const std::string chunk = chunk_text(session);
    ASSERT_FALSE(chunk.empty()) << processor_block(session);
    const std::vector<unsigned char> state = base64_decode(chunk);
    ASSERT_EQ(state.size(), 64u);
    EXPECT_EQ(chunk_float(state, 0), 0.0f);    // Ctrl Value IN (Ctrl 1)
    EXPECT_EQ(chunk_float(state, 2), 4.0f);    // Gain
    EXPECT_EQ(chunk_float(state, 12), 432.0f);  // freq
    EXPECT_EQ(chunk_float(state, 13), 1.0f);   // gate

    // Without the stored values, only the chunk can restore the parameters.
    const std::string block = processor_block(session);
    const std::string stripped_block = without_parameter_values(block);
    ASSERT_EQ(stripped_block.find("value="), std::string::npos) << stripped_block;
    ASSERT_NE(block.find("value="), std::string::npos);
    std::string stripped = session;
    stripped.replace(stripped.find(block), block.size(), stripped_block);
    write_text(session_dir / "from_chunk.ardour", stripped);

    const RunResult reloaded = lua("reload_session.lua", {"ORVEK_SNAPSHOT=from_chunk", "ORVEK_SAVE_AS=resaved"});
    ASSERT_EQ(reloaded.status, 0) << reloaded.out << reloaded.err;
    const std::map<int, double> restored = parameters_printed(reloaded.out);
    ASSERT_EQ(restored.size(), 16u) << reloaded.out;
    for (const auto& [index, value] : set) EXPECT_NEAR(restored.at(index), value, 1e-6) << "parameter " << index;
    EXPECT_EQ(chunk_text(read_text(session_dir / "resaved.ardour")), chunk);

    // The same session without the chunk as well falls back to the defaults:
    // what came back above came from the chunk.
    std::string without_chunk = stripped;
    without_chunk = std::regex_replace(without_chunk, std::regex("<chunk[^>]*>[^<]*</chunk>"), "");
    write_text(session_dir / "no_state.ardour", without_chunk);
    const RunResult defaults = lua("reload_session.lua", {"ORVEK_SNAPSHOT=no_state", "ORVEK_SAVE_AS=no_state_resaved"});
    ASSERT_EQ(defaults.status, 0) << defaults.out << defaults.err;
    const std::map<int, double> fallback = parameters_printed(defaults.out);
    ASSERT_EQ(fallback.size(), 16u) << defaults.out;
    EXPECT_DOUBLE_EQ(fallback.at(13), 0.0);  // gate closed again
}

}  // namespace
