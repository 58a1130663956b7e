// orvek-render run as a user runs it: every case is a command line, the exit
// status it must end with, the words its message must hold, the files it
// leaves and the earlier files it must leave untouched.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host_run.h"

namespace {

// Runs the renderer against a table of command lines, using one parameterised test body. fill()
// turns the placeholders of a case into real paths, and its first call builds the shared Fixtures
// folder; the presets in that folder are made later, when a string first names one. The test then
// plants the earlier files in a fresh output folder, runs the host, and compares status, message
// and folder contents with the case. Cases share the read-only inputs in {dir}, while {out}
// belongs to one run, so the cases can run in any order or alone.
struct Case {
    const char* name;
    std::vector<std::string> arguments;  // {dir}, {out}, {poly}, ... are filled in
    // A host ended by a signal is expected as 128 plus the signal's number, so SIGSEGV, 11 on
    // Linux, gives 139. Any value other than 0 also makes the test demand that standard error
    // begins with the program's name and that no output is left behind.
    int status;
    // Goes through fill() like the arguments, so a path quoted in a message is compared in the
    // same expanded form the host was given. It is searched for as a substring; the rest of the
    // output is free to change.
    const char* message;  // in standard error, or in standard output for status 0
    // Files of {out} after a run that succeeds; every other one is untouched.
    std::vector<std::string> written = {};
    // Files put into {out} before the run, which a failed run leaves as they were.
    std::vector<std::string> earlier = {};
    // Needed where a relative name is under test: bare.so resolves only from within {dir}.
    // Placeholders are filled in here too.
    const char* folder = nullptr;  // the working folder; null: the test's own
    // 0 sends nothing. Any other value takes precedence over folder, because the test looks at
    // interrupt first.
    int interrupt = 0;             // a signal sent once the host writes its output
};

// Test names carry the case's name rather than its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Files every case may read, made once.
class Fixtures {
public:
    // The order matters where a file is derived from another: cut.mid is made from controller.mid,
    // which has to be on disk by then. Several sizes are echoed by the table. For example,
    // stereo.wav holds 4800 frames at 48000 Hz, or 0.1 s, which with a tail of 0.05 s gives the
    // 0.150 s that effect_fed_a_sound_file expects.
    Fixtures()
    {
        write_bytes(dir / "not_a_module.so", text("this is a text file, not a shared library\n"));
        // Serves as a MIDI file, a preset and an input sound in turn. Each reader has to refuse it
        // by its contents, with its own message.
        write_bytes(dir / "garbage.bin", text("hello, not a header of any kind"));
        // The track chunk announces 0xffff = 65535 bytes and the file ends right there. The header
        // chunk before it takes 8 + 6 = 14 bytes, hence the "65535 bytes at offset 14 has only 0"
        // that midi_chunk_beyond_the_end looks for.
        write_bytes(dir / "broken.mid", text("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0MTrk\x00\x00\xff\xff"));
        // Two control changes on channel 1, matching the "2 MIDI messages" that midi_controller
        // expects. Adding an event here changes that count.
        write_midi_file(dir / "controller.mid", {{0.0, 0xB0, 1, 100}, {0.2, 0xB0, 1, 20}});
        std::vector<unsigned char> midi = read_bytes(dir / "controller.mid");
        // Six bytes off the end fall inside the last track, whose chunk header still gives the
        // full length. The reader therefore meets a chunk longer than what is left of the file.
        midi.resize(midi.size() - 6);
        write_bytes(dir / "cut.mid", midi);
        // A track without its End Of Track event, which stops libsmf on an assertion.
        write_bytes(dir / "no_end_of_track.mid", text("MThd\0\0\0\x06\0\0\0\x01\x01\xe0MTrk\0\0\0\x04\0\xb0\x01\x40"));
        // A scale/octave tuning, 1-byte form, for channel 1: every pitch class in tune.
        write_bytes(dir / "tuning.syx", {0xF0, 0x7E, 0x7F, 0x08, 0x08, 0x00, 0x00, 0x01, 0x40, 0x40, 0x40, 0x40,
                                         0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0xF7});
        // The first byte is already not F0, so the refusal names byte 0x01 at offset 0.
        write_bytes(dir / "not_sysex.syx", {0x01, 0x02, 0x03});
        // A note, and a last event three days in.
        write_midi_file(dir / "days.mid", {{0.0, 0x90, 60, 100}, {0.1, 0x80, 60, 0}, {259200.0, 0xB0, 1, 64}});
        write_midi_file(dir / "note.mid", {{0.0, 0x90, 60, 100}, {0.1, 0x80, 60, 0}});
        // Holds a comment line, a parameter name with blanks, a trailing comment and an empty
        // line. Only three lines are settings, which is why automation_file expects "3 parameter
        // changes". A name with blanks means the reader has to take the first word as the time and
        // the last as the value.
        write_bytes(dir / "automation.txt", text("# time  name  value\n0 gate 1\n0.1 High Pass Q 2  # with blanks\n"
                                                 "\n0.2 gate 0\n"));
        write_bytes(dir / "automation_unknown.txt", text("0 gate 1\n0.1 Loudness 3\n"));
        // Two fields where three are needed: the value is missing.
        write_bytes(dir / "automation_short.txt", text("0.5 gate\n"));
        // 99 s lies beyond the 1 s render of automation_after_the_end. The line itself is well
        // formed, so only its time can be refused.
        write_bytes(dir / "automation_late.txt", text("99 gate 0\n"));
        write_bytes(dir / "automation_meter.txt", text("0 Drive 12\n0.05 Level -6\n"));
        // The module as a bare name in the fixtures' folder.
        std::filesystem::create_symlink(ORVEK_MODULE_PATH, dir / "bare.so");
        // A module cut short after its first 4 KiB: its segments reach past the end.
        std::vector<unsigned char> module = read_bytes(ORVEK_MODULE_PATH);
        // The loader can still map a file cut off here, but touching a mapped page that lies
        // wholly beyond the end of the file raises SIGBUS. That is why module_cut_short expects a
        // crash while loading, and SIGBUS rather than SIGSEGV.
        module.resize(4096);
        write_bytes(dir / "cut_short.so", module);
        // Starts as a system-exclusive message should and stops without the closing F7.
        write_bytes(dir / "unterminated.syx", {0xF0, 0x7E, 0x01, 0x02});
        // A folder with a sound file's name passes the check of the output type, so the run gets
        // as far as finding out that it is a folder. It stands in as an input, an output and a
        // preset to save.
        std::filesystem::create_directory(dir / "folder.wav");
        // Sounds for an effect's two inputs at 48 kHz, and ones that do not fit.
        write_sound(dir / "stereo.wav", 48000, white_noise(2, 4800, 1).samples);
        // The right rate but one channel, where the effect takes two; the stereo file at 44100 Hz
        // below is the reverse. Each file has a single mismatch, so the message can only be about
        // that one.
        write_sound(dir / "mono.wav", 48000, white_noise(1, 4800, 2).samples);
        write_sound(dir / "stereo_44100.wav", 44100, white_noise(2, 4410, 3).samples);
    }

    // Presets: this module's, another plug-in's, and broken variants; made
    // by the host itself, so only for the cases that read one.
    void make_presets()
    {
        // fill() calls this for each string that names a preset, several times in one case, so the
        // host runs must happen just once.
        if (presets_made) return;
        presets_made = true;
        // The base of the damaged variants below. Its size follows from the message
        // preset_cut_short expects: 116 bytes after the first 8 make 124, of which the last 64 are
        // the plug-in's state.
        run_host({"--set", "Gain=4", "--save-preset", dir / "morvandel.fxp"});
        // A sound preset that carries another plug-in's id, so this module must refuse it for the
        // id alone. The table expects both ids in the message, and the reverse pairing too.
        run_host({"-m", POLY_MODULE_PATH, "--save-preset", dir / "poly.fxp"});
        const std::vector<unsigned char> good = read_bytes(dir / "morvandel.fxp");
        // Only the data shrinks; the size in the header stays. The file is now 120 bytes, so the
        // header still promises 116 after the first 8 while 112 are there.
        std::vector<unsigned char> cut(good.begin(), good.end() - 4);
        write_bytes(dir / "cut.fxp", cut);
        // A 60-byte chunk, with every size field made consistent.
        std::vector<unsigned char> small(good.begin(), good.end() - 4);
        // Byte 7 is the lowest byte of the big-endian size at offset 4, which goes from 116 to
        // 112. Subtracting from this one byte is enough as long as it is at least 4 and nothing
        // has to be borrowed from the byte before.
        small[7] = static_cast<unsigned char>(small[7] - 4);
        // Byte 59 is the lowest byte of the chunk's own size, which goes from 64 to 60. With both
        // sizes agreeing with the file, the check for a cut-short file passes and the refusal must
        // come from comparing 60 with the 64 bytes the module's state takes.
        small[59] = static_cast<unsigned char>(small[59] - 4);
        write_bytes(dir / "short_chunk.fxp", small);
        // Sizes, plug-in id and state remain those of a good preset, so the type word is the only
        // ground for refusal.
        std::vector<unsigned char> bank = good;
        bank[9] = 'B';  // 'FPCh' -> 'FBCh'
        write_bytes(dir / "bank.fxp", bank);
        // Gain is 0.17 by default, as list_with_ranges shows. Saving it as 4 lets lv2_load_preset
        // tell a preset that was applied from one that was ignored.
        run_host({"--lv2", "urn:orvek:Morvandel_42qx", "--set", "Gain=4", "--save-preset", dir / "lv2.ttl"});
        // The LV2 counterpart of poly.fxp: a well-formed preset for a different plug-in, told
        // apart by its URI.
        run_host({"--lv2", "urn:orvek:Morvandel_42qx_Poly", "--save-preset", dir / "poly_lv2.ttl"});
    }

    // Cases reach it as {dir} and share it, so none may alter it. Those that name an output in
    // here expect the write to be refused, because the target is a folder or lies in a folder that
    // does not exist.
    TempDir dir;

private:
    // Set before the host runs start, so the presets are attempted once per process whatever those
    // runs return.
    bool presets_made = false;

    // Every byte of a literal, embedded zeros included.
    template <size_t n>
    static std::vector<unsigned char> text(const char (&literal)[n])
    {
        // n counts the literal's closing null, which must not reach the file: "0.5 gate\n" is an
        // array of 10 and gives 9 bytes. Taking the array by reference keeps its length; going
        // through a plain pointer would end the MIDI data at its first zero byte. The braces pick
        // the vector's constructor from a range, since a pointer cannot become an unsigned char
        // element.
        return {literal, literal + n - 1};
    }
};

// Built at the first call rather than at program start, so listing the tests writes no files. The
// first case that runs pays for it, because fill() asks for the folder's path on each call.
Fixtures& fixtures()
{
    static Fixtures instance;
    return instance;
}

// Expands one string of a case; out is the output folder of the current run. Arguments, messages,
// file names and the working folder all pass through here, which keeps a path in a message
// identical to the one on the command line. Text without placeholders comes back unchanged.
std::string fill(std::string argument, const std::string& out)
{
    // Looked at before anything is replaced, as "{dir}/" is gone afterwards. A preset to be saved
    // in {out} does not match, so such a case does not cause the shared presets to be made. A name
    // like {dir}/missing.fxp does match, which does no harm: make_presets() never creates that
    // file.
    const bool names_a_preset = argument.find("{dir}/") != std::string::npos &&
                                (argument.find(".fxp") != std::string::npos || argument.find(".ttl") != std::string::npos);
    if (names_a_preset) fixtures().make_presets();
    // The closing brace is part of each name, so "{poly}" does not match the beginning of
    // "{poly_edition}" and the order of the entries does not matter for that. The module paths are
    // macros set by the build. A new placeholder has to be added here, or it reaches the host as
    // literal text.
    const std::pair<const char*, std::string> names[] = {
        {"{dir}", fixtures().dir.path().string()},
        {"{out}", out},
        {"{poly}", POLY_MODULE_PATH},
        {"{poly_edition}", POLY_EDITION_PATH},
        {"{lv2_build}", LV2_BUILD_DIR},
        {"{no_entry}", FIXTURE_NO_ENTRY_POINT_PATH},
        {"{wrong_magic}", FIXTURE_WRONG_MAGIC_PATH},
        {"{refuses}", FIXTURE_REFUSES_HOST_PATH},
        {"{crashes_when_loaded}", FIXTURE_CRASHES_WHEN_LOADED_PATH},
        {"{crashes_in_entry_point}", FIXTURE_CRASHES_IN_ENTRY_POINT_PATH},
        {"{crashes_in_open}", FIXTURE_CRASHES_IN_OPEN_PATH},
        {"{crashes_in_process}", FIXTURE_CRASHES_IN_PROCESS_PATH},
        {"{odd_samples}", FIXTURE_ODD_SAMPLES_PATH},
        {"{effect}", EFFECT_MODULE_PATH},
        {"{grouped}", GROUPED_MODULE_PATH},
        // The longest name with ".wav" that a file system of 255-byte names takes.
        {"{long_name}", std::string(251, 'n')},
    };
    // The search starts again from the front after each replacement, so repeated placeholders are
    // all filled. A value must therefore not contain its own name, or the inner loop would not
    // end.
    for (const auto& [name, value] : names)
        for (size_t at; (at = argument.find(name)) != std::string::npos;) argument.replace(at, std::string(name).size(), value);
    return argument;
}

// Status 2 marks a request that cannot be met as given on the command line, status 1 a file,
// module or value that was refused. So a meter named with --set gives 2, and one named in an
// automation file gives 1. Cases that pair {crashes_in_process} with status 1 prove that the
// refusal comes before the render, which would otherwise end with 128 + SIGSEGV. Fields are
// positional: a case with earlier files but no written ones needs an empty {} in between.
// Parameter counts, ids and state sizes in the messages follow the built modules and change with
// them.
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
    {"ogg_with_a_sample_format", {"-f", "16", "{out}/a.ogg"}, 2, "Ogg Vorbis has no sample format to choose"},
    {"flac_32_bit", {"-f", "32", "{out}/a.flac"}, 2, "FLAC holds 16- or 24-bit samples, not 32-bit"},
    {"gain_not_a_number", {"--gain", "loud", "{out}/a.wav"}, 2, "--gain \"loud\": expected a level in dB"},
    {"normalize_above_full_scale", {"--normalize", "3", "{out}/a.wav"}, 2, "expected a level in dB from -120 to 0"},
    {"gain_and_normalize", {"--gain", "-6", "--normalize", "-1", "{out}/a.wav"}, 2, "--gain and --normalize"},
    {"ramp_backwards", {"--ramp", "1", "0.5", "freq=200:400", "{out}/a.wav"}, 2, "the ramp must end after it starts"},
    {"ramp_without_second_value", {"--ramp", "0", "1", "freq=200", "{out}/a.wav"}, 2,
     "--ramp needs T0 T1 PARAMETER=V0:V1 with two numbers, got \"freq=200\""},
    {"ramp_cut_short", {"{out}/a.wav", "--ramp", "0", "1"}, 2, "--ramp needs T0 T1 PARAMETER=V0:V1"},
    {"ramp_unknown_parameter", {"--ramp", "0", "1", "Loudness=0:1", "{out}/a.wav"}, 2, "unknown parameter \"Loudness\""},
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
    {"module_crashes_in_a_static_constructor", {"-m", "{crashes_when_loaded}", "--list"}, 1,
     "the module \"{crashes_when_loaded}\" crashed while loading (SIGSEGV)"},
    {"module_crashes_in_its_entry_point", {"-m", "{crashes_in_entry_point}", "--list"}, 1,
     "the module \"{crashes_in_entry_point}\" crashed while loading (SIGSEGV)"},
    {"module_crashes_when_opened", {"-m", "{crashes_in_open}", "{out}/a.wav"}, 1,
     "the module \"{crashes_in_open}\" crashed while loading (SIGSEGV)", {}, {"a.wav"}},
    {"module_cut_short", {"-m", "{dir}/cut_short.so", "--list"}, 1,
     "the module \"{dir}/cut_short.so\" crashed while loading (SIGBUS)"},
    {"module_crashes_while_rendering", {"-m", "{crashes_in_process}", "{out}/a.wav", "--plot", "{out}/a.png"},
     128 + SIGSEGV, "orvek-render: crashed (SIGSEGV); nothing was written", {}, {"a.wav", "a.png"}},
    {"module_by_a_bare_name", {"-m", "bare.so", "--list"}, 0, "module:         ./bare.so", {}, {}, "{dir}"},
    {"lv2_plugin_unknown", {"--lv2", "urn:orvek:nothing", "--list"}, 1, "no LV2 plug-in \"urn:orvek:nothing\" in the LV2 folders"},
    {"lv2_bundle_without_manifest", {"--lv2", "urn:orvek:Morvandel_42qx", "-m", "{dir}", "--list"}, 1,
     "cannot load LV2 bundle \"{dir}\": it has no manifest.ttl"},

    // Parameters.
    {"unknown_parameter", {"--set", "Loudness=1", "--list"}, 2, "unknown parameter \"Loudness\""},
    // Labels that repeat in groups: the name with its groups, or a label
    // that only one control has.
    {"parameter_by_its_groups", {"-m", "{grouped}", "--set", "Osc 2 / Level=0.25", "--set", "delay / level=1",
                                 "--set", "Tone=0", "-t", "0.01", "-q", "{out}/a.wav"},
     0, "", {"a.wav"}},
    {"ambiguous_label", {"-m", "{grouped}", "--set", "Rate=1", "--list"}, 2,
     "parameter name \"Rate\" is ambiguous: it matches \"Osc 1 / Rate\" and \"Osc 2 / Rate\""},
    {"value_not_accepted", {"--set", "Gain=loud", "--list"}, 1, "parameter \"Gain\" does not accept \"loud\""},
    {"lv2_value_not_accepted", {"--lv2", "urn:orvek:Morvandel_42qx", "--set", "Gain=loud", "--list"}, 1,
     "parameter \"Gain\" does not accept \"loud\": it takes a number"},
    {"lv2_unknown_parameter", {"--lv2", "urn:orvek:Morvandel_42qx", "--set", "Loudness=1", "--list"}, 2,
     "unknown parameter \"Loudness\""},
    {"automation_unknown_parameter", {"--automation", "{dir}/automation_unknown.txt", "{out}/a.wav"}, 1,
     "automation file \"{dir}/automation_unknown.txt\", line 2: unknown parameter \"Loudness\"", {}, {"a.wav"}},
    {"automation_line_cut_short", {"--automation", "{dir}/automation_short.txt", "{out}/a.wav"}, 1,
     "automation file \"{dir}/automation_short.txt\", line 1: expected TIME NAME VALUE"},
    {"automation_after_the_end", {"--automation", "{dir}/automation_late.txt", "-t", "1", "--tail", "0", "{out}/a.wav"}, 1,
     "automation file \"{dir}/automation_late.txt\", line 1 (gate=0) comes after the end of the render at 1.000 s"},
    {"index_out_of_range", {"--set-normalized", "99=0.5", "--list"}, 2, "no parameter 99: the module has 16 (0 to 15)"},
    {"timed_unknown_parameter", {"--at", "0.5", "Loudness=1", "{out}/a.wav"}, 2, "unknown parameter \"Loudness\""},
    {"timed_value_not_accepted", {"--at", "0.1", "Gain=loud", "{out}/a.wav"}, 1, "parameter \"Gain\" does not accept \"loud\""},
    // A meter, which only the plug-in writes, by name, LV2 symbol or index, at once or later.
    {"meter_set", {"-m", "{effect}", "--set", "Level=-6", "--list"}, 2, "\"Level\" is a meter: the plug-in writes it"},
    {"lv2_meter_set", {"--lv2", EFFECT_LV2_URI, "--set", "level=-6", "--list"}, 2,
     "\"Level\" is a meter: the plug-in writes it"},
    {"meter_set_normalised", {"-m", "{effect}", "--set-normalized", "4=0.5", "--list"}, 2,
     "\"Level\" is a meter: the plug-in writes it"},
    {"lv2_meter_set_normalised", {"--lv2", EFFECT_LV2_URI, "-n", "4=0.5", "--list"}, 2,
     "\"Level\" is a meter: the plug-in writes it"},
    {"meter_timed", {"-m", "{effect}", "--at", "0.05", "level=-6", "{out}/a.wav"}, 2,
     "\"Level\" is a meter: the plug-in writes it", {}, {"a.wav"}},
    {"lv2_meter_ramped", {"--lv2", EFFECT_LV2_URI, "--ramp", "0", "0.05", "Level=-60:0", "{out}/a.wav"}, 2,
     "\"Level\" is a meter: the plug-in writes it"},
    {"meter_in_an_automation_file", {"-m", "{effect}", "--automation", "{dir}/automation_meter.txt", "{out}/a.wav"}, 1,
     "automation file \"{dir}/automation_meter.txt\", line 2: \"Level\" is a meter: the plug-in writes it", {},
     {"a.wav"}},
    {"lv2_meter_in_an_automation_file",
     {"--lv2", EFFECT_LV2_URI, "--automation", "{dir}/automation_meter.txt", "{out}/a.wav"}, 1,
     "automation file \"{dir}/automation_meter.txt\", line 2: \"Level\" is a meter: the plug-in writes it"},

    // Files to read.
    {"missing_midi", {"--midi", "{dir}/missing.mid", "{out}/a.wav"}, 1, "cannot read MIDI file \"{dir}/missing.mid\": No such file"},
    {"midi_not_midi", {"--midi", "{dir}/garbage.bin", "{out}/a.wav"}, 1, "not a standard MIDI file (no MThd header)"},
    {"midi_chunk_beyond_the_end", {"--midi", "{dir}/broken.mid", "{out}/a.wav"}, 1,
     "cannot read MIDI file \"{dir}/broken.mid\": it is cut short (a chunk of 65535 bytes at offset 14 has only 0)"},
    {"midi_cut_short", {"--midi", "{dir}/cut.mid", "{out}/a.wav"}, 1, "cannot read MIDI file \"{dir}/cut.mid\": it is cut short"},
    {"midi_without_end_of_track", {"--midi", "{dir}/no_end_of_track.mid", "{out}/a.wav"}, 1,
     "cannot read MIDI file \"{dir}/no_end_of_track.mid\": it is damaged"},
    {"midi_is_a_folder", {"--midi", "{dir}", "{out}/a.wav"}, 1, "cannot read MIDI file \"{dir}\": it is a folder"},
    {"midi_lasting_days", {"-m", "{crashes_in_process}", "--midi", "{dir}/days.mid", "{out}/a.wav"}, 1,
     "MIDI file \"{dir}/days.mid\" ends at 259200.000 s, beyond the longest playing time of 86400 s (the most "
     "--length takes)", {}, {"a.wav"}},
    {"missing_sysex", {"--syx", "{dir}/missing.syx", "{out}/a.wav"}, 1, "cannot read system-exclusive file"},
    {"sysex_is_a_folder", {"--syx", "{dir}", "{out}/a.wav"}, 1, "cannot read system-exclusive file \"{dir}\": it is a folder"},
    {"preset_is_a_folder", {"--load-preset", "{dir}", "--list"}, 1, "cannot load preset \"{dir}\": it is a folder"},
    {"automation_is_a_folder", {"--automation", "{dir}", "{out}/a.wav"}, 1,
     "cannot read automation file \"{dir}\": it is a folder"},
    {"missing_input", {"-m", "{effect}", "--input", "{dir}/missing.wav", "{out}/a.wav"}, 1,
     "cannot read input \"{dir}/missing.wav\": No such file"},
    {"input_is_a_folder", {"-m", "{effect}", "--input", "{dir}/folder.wav", "{out}/a.wav"}, 1,
     "cannot read input \"{dir}/folder.wav\": it is a folder"},
    {"input_not_a_sound", {"-m", "{effect}", "--input", "{dir}/garbage.bin", "{out}/a.wav"}, 1,
     "cannot read input \"{dir}/garbage.bin\": not a sound file libsndfile reads"},
    {"input_of_one_channel", {"-m", "{effect}", "--input", "{dir}/mono.wav", "{out}/a.wav"}, 2,
     "the input \"{dir}/mono.wav\" has 1 channel, the plug-in takes 2", {}, {"a.wav"}},
    {"input_at_another_rate", {"-m", "{effect}", "--input", "{dir}/stereo_44100.wav", "{out}/a.wav"}, 2,
     "the input \"{dir}/stereo_44100.wav\" is at 44100 Hz, the render at 48000 Hz"},
    {"input_into_an_instrument", {"--input", "{dir}/stereo.wav", "{out}/a.wav"}, 2,
     "the input \"{dir}/stereo.wav\" has 2 channels, the plug-in takes 0 (it has no audio inputs)"},
    {"lv2_input_of_one_channel", {"--lv2", EFFECT_LV2_URI, "--input", "{dir}/mono.wav", "{out}/a.wav"}, 2,
     "the input \"{dir}/mono.wav\" has 1 channel, the plug-in takes 2"},
    {"lv2_input_at_another_rate", {"--lv2", EFFECT_LV2_URI, "-r", "96000", "--input", "{dir}/stereo.wav", "{out}/a.wav"},
     2, "the input \"{dir}/stereo.wav\" is at 48000 Hz, the render at 96000 Hz"},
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
    {"vst_preset_into_lv2", {"--lv2", "urn:orvek:Morvandel_42qx", "--load-preset", "{dir}/morvandel.fxp", "--list"}, 1,
     "cannot load preset \"{dir}/morvandel.fxp\": not an LV2 preset"},
    {"lv2_preset_of_another_plugin", {"--lv2", "urn:orvek:Morvandel_42qx", "--load-preset", "{dir}/poly_lv2.ttl", "--list"},
     1, "it is for another plug-in (urn:orvek:Morvandel_42qx_Poly), this plug-in is urn:orvek:Morvandel_42qx"},
    {"own_preset_into_another_plugin", {"-m", "{poly}", "--load-preset", "{dir}/morvandel.fxp", "--list"}, 1,
     "it is for another plug-in (id 0x5a3379e3), this module is 0x7bafd636"},

    // Files to write.
    {"output_folder_missing", {"{dir}/no/such/folder/a.wav"}, 1, "cannot write output \"{dir}/no/such/folder/a.wav\": No such file"},
    {"output_is_a_folder", {"{dir}/folder.wav"}, 1, "cannot write output \"{dir}/folder.wav\": it is a folder"},
    {"picture_folder_missing", {"--plot", "{dir}/no/such/folder/a.png"}, 1, "cannot write picture"},
    {"preset_folder_missing", {"--save-preset", "{dir}/no/such/folder/a.fxp"}, 1, "cannot write preset"},
    // Every output is checked before the render, which would crash here.
    {"picture_checked_before_rendering", {"-m", "{crashes_in_process}", "--plot", "{dir}/no/such/folder/a.png", "{out}/a.wav"},
     1, "cannot write picture \"{dir}/no/such/folder/a.png\": No such file", {}, {"a.wav"}},
    {"preset_checked_before_rendering", {"-m", "{crashes_in_process}", "--save-preset", "{dir}/folder.wav", "{out}/a.wav"},
     1, "cannot write preset \"{dir}/folder.wav\": it is a folder", {}, {"a.wav"}},
    {"failed_output_keeps_the_earlier_picture", {"--set", "gate=1", "-t", "0.1", "--plot", "{out}/a.png", "{dir}/folder.wav"}, 1,
     "cannot write output \"{dir}/folder.wav\": it is a folder", {}, {"a.png"}},

    // A signal that ends the host removes what it was writing and ends it by that signal.
    {"hangup", {"--set", "gate=1", "-t", "3600", "{out}/a.wav"}, 128 + SIGHUP, "(SIGHUP); nothing was written", {}, {"a.wav"},
     nullptr, SIGHUP},
    {"interrupt", {"--set", "gate=1", "-t", "3600", "{out}/a.wav"}, 128 + SIGINT, "interrupted (SIGINT); nothing was written",
     {}, {"a.wav"}, nullptr, SIGINT},
    {"quit", {"--set", "gate=1", "-t", "3600", "{out}/a.wav"}, 128 + SIGQUIT, "(SIGQUIT); nothing was written", {}, {"a.wav"},
     nullptr, SIGQUIT},
    {"terminate", {"--set", "gate=1", "-t", "3600", "--plot", "{out}/a.png", "{out}/a.wav"}, 128 + SIGTERM,
     "(SIGTERM); nothing was written", {}, {"a.wav", "a.png"}, nullptr, SIGTERM},
    {"broken_pipe", {"--set", "gate=1", "-t", "3600", "{out}/a.wav"}, 128 + SIGPIPE, "(SIGPIPE); nothing was written", {},
     {"a.wav"}, nullptr, SIGPIPE},
    {"alarm", {"--set", "gate=1", "-t", "3600", "{out}/a.wav"}, 128 + SIGALRM, "(SIGALRM); nothing was written", {}, {"a.wav"},
     nullptr, SIGALRM},
    {"user_signal", {"--set", "gate=1", "-t", "3600", "{out}/a.wav"}, 128 + SIGUSR1, "(SIGUSR1); nothing was written", {},
     {"a.wav"}, nullptr, SIGUSR1},

    // What works.
    {"help", {"--help"}, 0, "usage: orvek-render"},
    {"list", {"--list"}, 0, "Ctrl Value IN (Ctrl 1)"},
    {"value_held_on_the_grid", {"--set", "Gain=100", "--list"}, 0, "\"Gain\" = 100 is held as 8"},
    {"sysex_to_a_module_with_voices", {"-m", "{poly}", "--syx", "{dir}/tuning.syx", "-t", "0.1", "{out}/a.wav"}, 0,
     "1 system-exclusive message", {"a.wav"}},
    {"midi_controller", {"--midi", "{dir}/controller.mid", "--set", "gate=1", "{out}/a.wav"}, 0, "2 MIDI messages",
     {"a.wav"}},
    {"midi_lasting_days_with_a_length", {"--midi", "{dir}/days.mid", "--length", "0.2", "{out}/a.wav"}, 0,
     "1 MIDI message after the playing time of 0.200 s left out", {"a.wav"}},
    {"output_name_at_the_length_limit", {"--set", "gate=1", "-t", "0.1", "{out}/{long_name}.wav"}, 0, "rendered 1.100 s",
     {"{long_name}.wav"}},
    {"replaces_an_earlier_output", {"--set", "gate=1", "-t", "0.1", "{out}/a.wav"}, 0, "rendered", {"a.wav"}, {"a.wav"}},
    {"non_finite_written_as_zero", {"-m", "{odd_samples}", "-t", "0.1", "--tail", "0", "-f", "16", "{out}/a.wav"}, 0,
     "non-finite samples 2 (written as 0)", {"a.wav"}},
    {"beyond_full_scale_warned", {"-m", "{odd_samples}", "-t", "0.1", "--tail", "0", "{out}/a.flac"}, 0,
     "warning: 2 samples beyond full scale were clipped in the 24-bit FLAC file", {"a.flac"}},
    {"list_with_ranges", {"--list"}, 0, "    2  Gain                           0.17         lin    0.021250    0 .. 8             0.01     0.17     slider"},
    {"list_with_switch", {"--list"}, 0, "0 .. 1             1        0        switch"},
    {"lv2_list", {"--lv2", "urn:orvek:Morvandel_42qx", "--list"}, 0, "0 .. 1             1        0        check button"},
    // A meter's range: LV2's port tells it, the VST interface cannot.
    {"list_with_meter", {"-m", "{effect}", "--list"}, 0,
     "    4  Level                          0            dB     0.909091    ?                  -        -        meter"},
    {"lv2_list_with_meter", {"--lv2", EFFECT_LV2_URI, "--list"}, 0,
     "    4  Level                          -60          dB     0.000000    -60 .. 6           -        -        meter"},
    {"lv2_by_name", {"--lv2", "morvandel_42qx poly", "--list"}, 0, "plug-in:        urn:orvek:Morvandel_42qx_Poly"},
    {"lv2_by_bundle", {"-m", "{lv2_build}/Morvandel_42qx.lv2", "--list"}, 0, "plug-in:        urn:orvek:Morvandel_42qx\n"},
    {"lv2_render", {"--lv2", "urn:orvek:Morvandel_42qx", "--set", "gate=1", "-t", "0.1", "{out}/a.wav"}, 0,
     "rendered 1.100 s at 48000 Hz", {"a.wav"}},
    {"lv2_value_held", {"--lv2", "urn:orvek:Morvandel_42qx", "--set", "Gain=100", "--list"}, 0,
     "\"Gain\" = 100 is held as 8"},
    {"lv2_save_preset", {"--lv2", "urn:orvek:Morvandel_42qx", "--set", "gain=4", "--save-preset", "{out}/a.ttl"}, 0,
     "preset: {out}/a.ttl", {"a.ttl"}},
    {"lv2_load_preset", {"--lv2", "urn:orvek:Morvandel_42qx", "--load-preset", "{dir}/lv2.ttl", "--list"}, 0,
     "    2  Gain                           4 "},
    {"silent_without_the_gate", {"-t", "0.1", "{out}/a.wav"}, 0,
     "note: the render is silent: this plug-in plays while its \"gate\" parameter is 1", {"a.wav"}},
    {"silent_without_notes", {"-m", "{poly_edition}", "-t", "0.1", "{out}/a.wav"}, 0,
     "note: the render is silent: this plug-in plays MIDI notes; send some with --midi FILE.mid", {"a.wav"}},
    {"silent_lv2_without_notes", {"--lv2", "urn:orvek:Morvandel_42qx_Poly", "-t", "0.1", "{out}/a.wav"}, 0,
     "send some with --midi FILE.mid", {"a.wav"}},
    {"automation_file", {"--automation", "{dir}/automation.txt", "{out}/a.wav"}, 0, "3 parameter changes", {"a.wav"}},
    {"ramp", {"--set", "gate=1", "--ramp", "0", "0.1", "freq=200:400", "-b", "480", "{out}/a.wav"}, 0,
     "11 parameter changes", {"a.wav"}},
    {"aiff", {"--set", "gate=1", "-t", "0.1", "{out}/a.aiff"}, 0, "(24-bit AIFF)", {"a.aiff"}},
    {"ogg_vorbis", {"--set", "gate=1", "-t", "0.1", "{out}/a.ogg"}, 0, "(Ogg Vorbis)", {"a.ogg"}},
    {"caf_float", {"--set", "gate=1", "-t", "0.1", "-f", "float", "{out}/a.caf"}, 0, "(float CAF)", {"a.caf"}},
    {"rf64", {"--set", "gate=1", "-t", "0.1", "{out}/a.rf64"}, 0, "(24-bit RF64)", {"a.rf64"}},
    {"wav_of_32_bit_integers", {"--set", "gate=1", "-t", "0.1", "-f", "wav,32", "{out}/a.sound"}, 0, "(32-bit WAV)",
     {"a.sound"}},
    {"loudness", {"--set", "gate=1", "-t", "0.5", "{out}/a.wav"}, 0, "loudness: integrated -", {"a.wav"}},
    {"json", {"--json", "--set", "gate=1", "-t", "0.1", "{out}/a.wav"}, 0, "\"integrated_lufs\": -", {"a.wav"}},
    {"gain", {"--json", "--gain", "-6", "--set", "gate=1", "-t", "0.1", "{out}/a.wav"}, 0, "\"gain_db\": -6.0", {"a.wav"}},
    {"effect_fed_a_sound_file", {"-m", "{effect}", "--input", "{dir}/stereo.wav", "--tail", "0.05", "--plot",
                                 "{out}/a.png", "{out}/a.wav"},
     0, "rendered 0.150 s at 48000 Hz", {"a.wav", "a.png"}},
    {"effect_without_input", {"-m", "{effect}", "-t", "0.1", "{out}/a.wav"}, 0,
     "note: the render is silent: this plug-in takes audio inputs; feed it a sound file with --input FILE", {"a.wav"}},
    {"normalize", {"--normalize", "-20", "-m", "{odd_samples}", "-t", "0.1", "--tail", "0", "{out}/a.wav"}, 0,
     "peak L -20.00 dBFS, R -38.06 dBFS", {"a.wav"}},
};

// Holds no state of its own: what cases share comes from fixtures(), and the rest is local to the
// test body.
class CommandLine : public testing::TestWithParam<Case> {};

// Contents that depend on the name, such as "earlier a.wav", so that two planted files differ from
// each other and swapping them would be noticed too. The text is also unlike a real sound or
// picture file, which lets the test recognise a replacement.
std::vector<unsigned char> earlier_bytes(const std::string& name)
{
    const std::string text = "earlier " + name;
    return {text.begin(), text.end()};
}

// Lists one level, folders and hidden files included, so a temporary file left by the host shows
// up under whatever name it has. The set removes the dependence on the order in which the system
// returns entries.
std::set<std::string> names_in(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Uses EXPECT throughout rather than ASSERT, so one run of a case reports a wrong status, a wrong
// message and wrong files together.
TEST_P(CommandLine, EndsWithItsStatusAndMessage)
{
    const Case& c = GetParam();
    // New and empty for each case, which is what allows the exact comparison of its contents
    // further down.
    TempDir out;
    const auto filled = [&](const std::string& text) { return fill(text, out.path().string()); };
    // Has to come before the run, as these files represent the results of a previous one. The name
    // is filled in for the path, but the contents use the raw name; the comparisons at the end do
    // the same and must stay in step.
    for (const std::string& name : c.earlier) write_bytes(out / filled(name), earlier_bytes(name));
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) arguments.push_back(filled(argument));
    // Interruption is decided first, then the working folder, then the plain run. The interrupted
    // cases ask for 3600 s of sound so that the render is still going when the signal arrives.
    const RunResult result = c.interrupt != 0 ? interrupt_host(arguments, out.path().string(), c.interrupt)
                             : c.folder       ? run_host_in(filled(c.folder), arguments)
                                              : run_host(arguments);

    EXPECT_EQ(result.status, c.status) << "stdout:\n" << result.out << "stderr:\n" << result.err;
    const std::string message = filled(c.message);
    // A successful run may put its notes and warnings on either stream, so both are searched; an
    // error has to be on standard error. The conditional yields a temporary string in both
    // branches, and binding it to the const reference keeps it alive to the end of the test.
    const std::string& where = c.status == 0 ? result.out + result.err : result.err;
    EXPECT_NE(where.find(message), std::string::npos) << "expected: " << message << "\nstderr:\n" << result.err;

    std::set<std::string> expected;
    // The planted files must be there after the run in either case, whether kept or replaced.
    // After a failed run they are the whole of what is expected.
    for (const std::string& name : c.earlier) expected.insert(filled(name));
    if (c.status != 0) {
        // rfind() with position 0 can match only at the very start, so it returns 0 when the
        // message opens with the program's name and npos otherwise.
        EXPECT_EQ(result.err.rfind("orvek-render: ", 0), 0u) << result.err;
        // A failed run leaves nothing behind, not even a temporary file.
        if (c.earlier.empty()) {
            EXPECT_TRUE(std::filesystem::is_empty(out.path())) << "left files in " << out.path();
        }
    } else {
        for (const std::string& name : c.written) {
            expected.insert(filled(name));
            EXPECT_TRUE(std::filesystem::is_regular_file(out / filled(name))) << name << " not written";
            // A file that was opened or renamed into place without receiving data would pass the
            // check above but not this one.
            EXPECT_GT(std::filesystem::file_size(out / filled(name)), 0u) << name;
        }
    }
    // Equality catches both directions: a missing output and an extra file. For failed cases with
    // earlier files, which skip the check for an empty folder, this is where a leftover temporary
    // file is found.
    EXPECT_EQ(names_in(out.path()), expected);
    for (const std::string& name : c.earlier) {
        // Only a successful run may replace a planted file, and only one the case lists as
        // written. Both lists are compared before filling in, so a name has to be spelled the same
        // way in each.
        if (c.status == 0 && std::find(c.written.begin(), c.written.end(), name) != c.written.end()) {
            // Being present and not empty says nothing here, since the planted file was both
            // already. Only a change of contents shows that the host wrote its output.
            EXPECT_NE(read_bytes(out / filled(name)), earlier_bytes(name)) << name << " was not replaced";
            continue;
        }
        // Applies to all planted files of a failed or interrupted run: in the terminate case both
        // a.wav and a.png must still hold their planted text, so the host may not truncate a
        // target before its render is complete.
        EXPECT_EQ(read_bytes(out / filled(name)), earlier_bytes(name)) << name << " was changed";
    }
}

// Without the name function the cases would be numbered, and inserting one would shift the names
// of those after it. With it a case is called
// Cases/CommandLine.EndsWithItsStatusAndMessage/rate_zero, for example, and can be picked with a
// filter. GoogleTest requires these names to be unique and made of letters, digits and
// underscores, which binds the first field of each case.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& each) { return std::string(each.param.name); });

}  // namespace
