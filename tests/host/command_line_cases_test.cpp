// orvek-render run as a user runs it: every case is a command line, the exit
// status it must end with and the words its message must hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host_run.h"

namespace {

struct Case {
    const char* name;
    std::vector<std::string> arguments;  // {dir}, {out}, {module}, ... are filled in
    int status;
    const char* message;  // in standard error, or in standard output for status 0
};

// Test names carry the case's name rather than its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Files every case may read, made once.
class Fixtures {
public:
    Fixtures()
    {
        write_bytes(dir / "not_a_module.so", text("this is a text file, not a shared library\n"));
        write_bytes(dir / "garbage.bin", text("hello, not a header of any kind"));
        write_bytes(dir / "broken.mid", text("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0MTrk\x00\x00\xff\xff"));
        write_midi_file(dir / "controller.mid", {{0.0, 0xB0, 1, 100}, {0.2, 0xB0, 1, 20}});
        std::vector<unsigned char> midi = read_bytes(dir / "controller.mid");
        midi.resize(midi.size() - 6);
        write_bytes(dir / "cut.mid", midi);
        // A track without its End Of Track event, which stops libsmf on an assertion.
        write_bytes(dir / "no_end_of_track.mid", text("MThd\0\0\0\x06\0\0\0\x01\x01\xe0MTrk\0\0\0\x04\0\xb0\x01\x40"));
        // A scale/octave tuning, 1-byte form, for channel 1: every pitch class in tune.
        write_bytes(dir / "tuning.syx", {0xF0, 0x7E, 0x7F, 0x08, 0x08, 0x00, 0x00, 0x01, 0x40, 0x40, 0x40, 0x40,
                                         0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0xF7});
        write_bytes(dir / "not_sysex.syx", {0x01, 0x02, 0x03});
        write_bytes(dir / "unterminated.syx", {0xF0, 0x7E, 0x01, 0x02});
        std::filesystem::create_directory(dir / "folder.wav");

        // Presets: this module's, another plug-in's, and broken variants.
        run_host({"--set", "Gain=4", "--save-preset", dir / "morvandel.fxp"});
        run_host({"-m", POLY_MODULE_PATH, "--save-preset", dir / "poly.fxp"});
        const std::vector<unsigned char> good = read_bytes(dir / "morvandel.fxp");
        std::vector<unsigned char> cut(good.begin(), good.end() - 4);
        write_bytes(dir / "cut.fxp", cut);
        // A 60-byte chunk, with every size field made consistent.
        std::vector<unsigned char> small(good.begin(), good.end() - 4);
        small[7] = static_cast<unsigned char>(small[7] - 4);
        small[59] = static_cast<unsigned char>(small[59] - 4);
        write_bytes(dir / "short_chunk.fxp", small);
        std::vector<unsigned char> bank = good;
        bank[9] = 'B';  // 'FPCh' -> 'FBCh'
        write_bytes(dir / "bank.fxp", bank);
    }

    TempDir dir;

private:
    // Every byte of a literal, embedded zeros included.
    template <size_t n>
    static std::vector<unsigned char> text(const char (&literal)[n])
    {
        return {literal, literal + n - 1};
    }
};

Fixtures& fixtures()
{
    static Fixtures instance;
    return instance;
}

std::string fill(std::string argument, const std::string& out)
{
    const std::pair<const char*, std::string> names[] = {
        {"{dir}", fixtures().dir.path().string()},
        {"{out}", out},
        {"{poly}", POLY_MODULE_PATH},
        {"{no_entry}", FIXTURE_NO_ENTRY_PATH},
        {"{wrong_magic}", FIXTURE_WRONG_MAGIC_PATH},
        {"{refuses}", FIXTURE_REFUSES_HOST_PATH},
    };
    for (const auto& [name, value] : names)
        for (size_t at; (at = argument.find(name)) != std::string::npos;) argument.replace(at, std::string(name).size(), value);
    return argument;
}

const Case cases[] = {
    // The command line itself.
    {"nothing_to_do", {}, 2, "nothing to do: name an output file"},
    {"unknown_option", {"--bogus"}, 2, "unknown option \"--bogus\""},
    {"missing_argument", {"--rate"}, 2, "--rate needs an argument"},
    {"rate_zero", {"--rate", "0", "{out}/a.wav"}, 2, "expected a sample rate in Hz from 8000 to 384000"},
    {"rate_not_a_number", {"-r", "fast", "{out}/a.wav"}, 2, "expected a sample rate in Hz"},
    {"block_zero", {"--block", "0", "{out}/a.wav"}, 2, "expected a block size in frames from 1 to 65536"},
    {"negative_length", {"--length", "-1", "{out}/a.wav"}, 2, "expected a time in seconds (more than 0)"},
    {"negative_tail", {"--tail", "-1", "{out}/a.wav"}, 2, "expected a time in seconds (0 or more)"},
    {"set_without_value", {"--set", "gate", "--list"}, 2, "--set needs PARAMETER=VALUE, got \"gate\""},
    {"normalised_above_one", {"--set-normalized", "13=1.5", "--list"}, 2, "a normalised value is a number from 0 to 1"},
    {"normalised_not_a_number", {"-n", "13=on", "--list"}, 2, "a normalised value is a number from 0 to 1"},
    {"at_without_setting", {"{out}/a.wav", "--at", "0.5"}, 2, "--at needs TIME PARAMETER=VALUE"},
    {"at_followed_by_option", {"--at", "0.5", "--list"}, 2, "--at needs TIME PARAMETER=VALUE"},
    {"at_negative_time", {"--at", "-1", "gate=1", "{out}/a.wav"}, 2, "--at \"-1\": expected a time in seconds"},
    {"at_after_the_end", {"--at", "5", "gate=0", "--length", "1", "--tail", "0", "{out}/a.wav"}, 2,
     "comes after the end of the render at 1.000 s"},
    {"unknown_output_type", {"{out}/a.mp3"}, 2, "unknown file type, name it .wav or .flac"},
    {"flac_float", {"-f", "float", "{out}/a.flac"}, 2, "FLAC holds 16- or 24-bit samples, not float"},
    {"unknown_format", {"-f", "8", "{out}/a.wav"}, 2, "--format \"8\": expected 16, 24 or float"},
    {"two_outputs", {"{out}/a.wav", "{out}/b.wav"}, 2, "unexpected argument"},

    // The module.
    {"missing_module", {"-m", "{dir}/missing.so", "--list"}, 1, "cannot load module \"{dir}/missing.so\": No such file"},
    {"module_is_a_folder", {"-m", "{dir}", "--list"}, 1, "it is a folder"},
    {"module_not_a_library", {"-m", "{dir}/not_a_module.so", "--list"}, 1, "cannot load module \"{dir}/not_a_module.so\""},
    {"module_without_entry_point", {"-m", "{no_entry}", "--list"}, 1, "has no entry point (VSTPluginMain or main)"},
    {"module_with_wrong_magic", {"-m", "{wrong_magic}", "--list"}, 1, "wrong magic number 0x4e6f7065"},
    {"module_refuses_host", {"-m", "{refuses}", "--list"}, 1, "refused the host"},

    // Parameters.
    {"unknown_parameter", {"--set", "Loudness=1", "--list"}, 1, "unknown parameter \"Loudness\""},
    {"value_not_accepted", {"--set", "Gain=loud", "--list"}, 1, "parameter \"Gain\" does not accept \"loud\""},
    {"index_out_of_range", {"--set-normalized", "99=0.5", "--list"}, 1, "no parameter 99: the module has 16 (0 to 15)"},
    {"timed_unknown_parameter", {"--at", "0.5", "Loudness=1", "{out}/a.wav"}, 1, "unknown parameter \"Loudness\""},
    {"timed_value_not_accepted", {"--at", "0.1", "Gain=loud", "{out}/a.wav"}, 1, "parameter \"Gain\" does not accept \"loud\""},

    // Files to read.
    {"missing_midi", {"--midi", "{dir}/missing.mid", "{out}/a.wav"}, 1, "cannot read MIDI file \"{dir}/missing.mid\": No such file"},
    {"midi_not_midi", {"--midi", "{dir}/garbage.bin", "{out}/a.wav"}, 1, "not a standard MIDI file (no MThd header)"},
    {"midi_chunk_beyond_the_end", {"--midi", "{dir}/broken.mid", "{out}/a.wav"}, 1,
     "cannot read MIDI file \"{dir}/broken.mid\": it is cut short (a chunk of 65535 bytes at offset 14 has only 0)"},
    {"midi_cut_short", {"--midi", "{dir}/cut.mid", "{out}/a.wav"}, 1, "cannot read MIDI file \"{dir}/cut.mid\": it is cut short"},
    {"midi_without_end_of_track", {"--midi", "{dir}/no_end_of_track.mid", "{out}/a.wav"}, 1,
     "cannot read MIDI file \"{dir}/no_end_of_track.mid\": it is damaged"},
    {"missing_sysex", {"--syx", "{dir}/missing.syx", "{out}/a.wav"}, 1, "cannot read system-exclusive file"},
    {"sysex_not_sysex", {"--syx", "{dir}/not_sysex.syx", "{out}/a.wav"}, 1, "byte 0x01 at offset 0 is outside an F0 ... F7 message"},
    {"sysex_unterminated", {"--syx", "{dir}/unterminated.syx", "{out}/a.wav"}, 1, "does not end with F7"},
    {"missing_preset", {"--load-preset", "{dir}/missing.fxp", "--list"}, 1, "cannot load preset \"{dir}/missing.fxp\": No such file"},
    {"preset_not_a_preset", {"--load-preset", "{dir}/garbage.bin", "--list"}, 1, "not a VST program preset"},
    {"preset_cut_short", {"--load-preset", "{dir}/cut.fxp", "--list"}, 1, "its header gives 116 bytes after the first 8, the file has 112 bytes"},
    {"preset_of_another_plugin", {"--load-preset", "{dir}/poly.fxp", "--list"}, 1,
     "it is for another plug-in (id 0x7bafd636), this module is 0x5a3379e3"},
    {"preset_of_the_wrong_size", {"--load-preset", "{dir}/short_chunk.fxp", "--list"}, 1,
     "its state is 60 bytes, this module's state is 64 bytes"},
    {"preset_is_a_bank", {"--load-preset", "{dir}/bank.fxp", "--list"}, 1, "it is a bank of programs (.fxb)"},
    {"own_preset_into_another_plugin", {"-m", "{poly}", "--load-preset", "{dir}/morvandel.fxp", "--list"}, 1,
     "it is for another plug-in (id 0x5a3379e3), this module is 0x7bafd636"},

    // Files to write.
    {"output_folder_missing", {"{dir}/no/such/folder/a.wav"}, 1, "cannot write output \"{dir}/no/such/folder/a.wav\": No such file"},
    {"output_is_a_folder", {"{dir}/folder.wav"}, 1, "cannot write output \"{dir}/folder.wav\": it is a folder"},
    {"picture_folder_missing", {"--plot", "{dir}/no/such/folder/a.png"}, 1, "cannot write picture"},
    {"preset_folder_missing", {"--save-preset", "{dir}/no/such/folder/a.fxp"}, 1, "cannot write preset"},

    // What works.
    {"help", {"--help"}, 0, "usage: orvek-render"},
    {"list", {"--list"}, 0, "Ctrl Value IN (Ctrl 1)"},
    {"value_held_on_the_grid", {"--set", "Gain=100", "--list"}, 0, "\"Gain\" = 100 is held as 8"},
    {"sysex_to_a_module_with_voices", {"-m", "{poly}", "--syx", "{dir}/tuning.syx", "-t", "0.1", "{out}/a.wav"}, 0,
     "1 system-exclusive message"},
    {"midi_controller", {"--midi", "{dir}/controller.mid", "--set", "gate=1", "{out}/a.wav"}, 0, "2 MIDI messages"},
};

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, EndsWithItsStatusAndMessage)
{
    const Case& c = GetParam();
    TempDir out;
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) arguments.push_back(fill(argument, out.path().string()));
    const RunResult result = run_host(arguments);

    EXPECT_EQ(result.status, c.status) << "stdout:\n" << result.out << "stderr:\n" << result.err;
    const std::string message = fill(c.message, out.path().string());
    const std::string& where = c.status == 0 ? result.out + result.err : result.err;
    EXPECT_NE(where.find(message), std::string::npos) << "expected: " << message << "\nstderr:\n" << result.err;
    if (c.status != 0) {
        EXPECT_EQ(result.err.rfind("orvek-render: ", 0), 0u) << result.err;
        // A failed run leaves nothing behind, not even a temporary file.
        EXPECT_TRUE(std::filesystem::is_empty(out.path())) << "left files in " << out.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& each) { return std::string(each.param.name); });

}  // namespace
