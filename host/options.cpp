/*
 * Turns the command line into an Options value and holds the help text. parse_options takes one
 * getopt_long result at a time and passes values to small parsers that check range and form. Any
 * mistake is thrown as a usage error, so a returned Options has passed all the checks made here.
 * The one state carried between arguments is a pending --at, which needs the following word as its
 * second part. getopt keeps its position in global variables, so two parses must not run at once.
 */
#include "options.h"

#include <getopt.h>

#include "host_error.h"
#include "text.h"

namespace {

constexpr int min_rate = 8000;
constexpr int max_rate = 384000;
constexpr int max_block = 65536;
// This is 86400 seconds, a number the message in parse_seconds spells out; change both together.
constexpr double max_seconds = 24.0 * 3600.0;

// Codes for options without a short letter. Starting at 1000 keeps them clear of every character
// code and of the code 1 that marks a plain argument.
enum LongOnly : int {
    opt_midi = 1000,
    opt_syx,
    opt_tail,
    opt_load_preset,
    opt_save_preset,
    opt_plot,
    opt_version,
};

// The last field is the code the switch in parse_options receives, so a new option needs an entry
// here and a case there. getopt_long finds the end of the table by its all-zero last entry.
const option long_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, opt_version},
    {"list", no_argument, nullptr, 'l'},
    {"quiet", no_argument, nullptr, 'q'},
    {"module", required_argument, nullptr, 'm'},
    {"set", required_argument, nullptr, 's'},
    {"set-normalized", required_argument, nullptr, 'n'},
    {"at", required_argument, nullptr, 'a'},
    {"midi", required_argument, nullptr, opt_midi},
    {"syx", required_argument, nullptr, opt_syx},
    {"rate", required_argument, nullptr, 'r'},
    {"block", required_argument, nullptr, 'b'},
    {"length", required_argument, nullptr, 't'},
    {"tail", required_argument, nullptr, opt_tail},
    {"output", required_argument, nullptr, 'o'},
    {"format", required_argument, nullptr, 'f'},
    {"load-preset", required_argument, nullptr, opt_load_preset},
    {"save-preset", required_argument, nullptr, opt_save_preset},
    {"plot", required_argument, nullptr, opt_plot},
    {nullptr, 0, nullptr, 0},
};

// Leading '-': arguments that are not options come back in order as code 1,
// so that "--at TIME NAME=VALUE" keeps its second part next to the first.
// Leading ':' after it: a missing argument is reported as ':'.
constexpr const char* short_options = "-:hlqm:s:n:a:r:b:t:o:f:";

ParameterSetting parse_setting(const std::string& text, bool normalised, const std::string& option)
{
    // Splits at the last '=', so a parameter name may contain one: "a=b=3" is parameter "a=b" with
    // value "3". A value therefore cannot contain '='.
    const size_t equals = text.rfind('=');
    // Refuses text without '=', an empty name ("=3") and an empty value ("gate=").
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
        throw usage_error(option + " needs PARAMETER=VALUE, got " + quoted(text));
    ParameterSetting setting;
    setting.parameter = text.substr(0, equals);
    setting.value = text.substr(equals + 1);
    setting.normalised = normalised;
    setting.spelled = text;
    // Only a normalised value must be a number here. Any other value stays text, because the
    // module's own conversion decides what it means.
    if (normalised) {
        const auto value = parse_number(setting.value);
        if (!value || *value < 0.0 || *value > 1.0)
            throw usage_error(option + " " + quoted(text) + ": a normalised value is a number from 0 to 1");
        setting.normalised_value = static_cast<float>(*value);
    }
    return setting;
}

double parse_seconds(const std::string& text, const std::string& option, bool allow_zero)
{
    const auto value = parse_number(text);
    // Zero is fine for --at and --tail but not for --length, which passes allow_zero as false.
    if (!value || *value < 0.0 || (!allow_zero && *value == 0.0) || *value > max_seconds)
        throw usage_error(option + " " + quoted(text) + ": expected a time in seconds" +
                          (allow_zero ? " (0 or more)" : " (more than 0)") + ", at most 86400");
    return *value;
}

int parse_bounded_int(const std::string& text, const std::string& option, int low, int high, const char* what)
{
    const auto value = parse_integer(text);
    // The range is tested on the parsed value before the cast, and both limits are ints, so the
    // narrowing cannot change the number.
    if (!value || *value < low || *value > high)
        throw usage_error(option + " " + quoted(text) + ": expected " + what + " from " + std::to_string(low) +
                          " to " + std::to_string(high));
    return static_cast<int>(*value);
}

SampleFormat parse_format(const std::string& text)
{
    if (text == "16" || text == "pcm16") return SampleFormat::pcm16;
    if (text == "24" || text == "pcm24") return SampleFormat::pcm24;
    if (text == "float" || text == "32f" || text == "float32") return SampleFormat::float32;
    throw usage_error("--format " + quoted(text) + ": expected 16, 24 or float");
}

// Names an option for error messages by its long form, however it was typed: -r is reported as
// --rate. Codes without a table entry fall through to the last line, but the cases that handle
// them do not use the spelling.
std::string option_spelling(int code, int long_index)
{
    if (long_index >= 0) return std::string("--") + long_options[long_index].name;
    for (const option& entry : long_options)
        if (entry.val == code && entry.name) return std::string("--") + entry.name;
    return std::string("-") + static_cast<char>(code);
}

}  // namespace

Options parse_options(int argc, char** argv)
{
    Options options;
    bool pending_at = false;  // --at seen, its PARAMETER=VALUE not yet
    double pending_seconds = 0.0;

    // Silences getopt's own messages; the errors are thrown from the switch instead.
    opterr = 0;
    optind = 0;  // full re-initialisation of getopt's state
    for (;;) {
        // Reset on every round, because getopt_long writes it only for long options; a value left
        // over from the round before would put the wrong name in an error.
        int long_index = -1;
        const int code = getopt_long(argc, argv, short_options, long_options, &long_index);
        if (code == -1) break;
        // Only a plain argument may follow --at TIME, so "--at 0.5 -q gate=0" is refused rather
        // than paired across the -q.
        if (pending_at && code != 1)
            throw usage_error("--at needs TIME PARAMETER=VALUE, for example --at 0.5 gate=0");
        // optarg is null for options without an argument, and a std::string must not be built from
        // null.
        const std::string argument = optarg ? optarg : "";
        const std::string spelling = option_spelling(code, long_index);
        switch (code) {
        case 1:
            // In "--at 0.5 gate=0 out.wav" the option takes 0.5, the first plain argument
            // completes the timed change and clears the flag, and the second becomes the output.
            if (pending_at) {
                options.timed.push_back({pending_seconds, parse_setting(argument, false, "--at")});
                pending_at = false;
            } else if (options.output_path.empty()) {
                options.output_path = argument;
            } else {
                throw usage_error("unexpected argument " + quoted(argument) + " (the output is " +
                                  quoted(options.output_path) + ")");
            }
            break;
        case 'h': options.help = true; break;
        case opt_version: options.version = true; break;
        case 'l': options.list = true; break;
        case 'q': options.quiet = true; break;
        case 'm': options.module_path = argument; break;
        // --set and --set-normalized fill the same list, so their order relative to each other is
        // kept when they are applied.
        case 's': options.settings.push_back(parse_setting(argument, false, spelling)); break;
        case 'n': options.settings.push_back(parse_setting(argument, true, spelling)); break;
        case 'a':
            pending_seconds = parse_seconds(argument, "--at", true);
            pending_at = true;
            break;
        case opt_midi: options.midi_path = argument; break;
        case opt_syx: options.sysex_paths.push_back(argument); break;
        case 'r':
            options.sample_rate = parse_bounded_int(argument, spelling, min_rate, max_rate, "a sample rate in Hz");
            break;
        case 'b':
            options.block_size = parse_bounded_int(argument, spelling, 1, max_block, "a block size in frames");
            break;
        case 't': options.length_seconds = parse_seconds(argument, spelling, false); break;
        case opt_tail: options.tail_seconds = parse_seconds(argument, spelling, true); break;
        case 'o':
            // Naming the same output twice is accepted here; two different names are not, since
            // one would silently replace the other.
            if (!options.output_path.empty() && options.output_path != argument)
                throw usage_error("two outputs given: " + quoted(options.output_path) + " and " + quoted(argument));
            options.output_path = argument;
            break;
        case 'f': options.format = parse_format(argument); break;
        case opt_load_preset: options.load_preset_path = argument; break;
        case opt_save_preset: options.save_preset_path = argument; break;
        case opt_plot: options.plot_path = argument; break;
        case ':':
            // An argument can be missing only at the end of the command line, and optind has
            // already moved past that word, so the option stands one place before it.
            throw usage_error(std::string(argv[optind - 1]) + " needs an argument");
        default: {
            // For an unknown short option optopt holds its letter, which matters in a group such
            // as -qx. For an unknown long option it is 0, and the whole word is taken from argv.
            const std::string bad = optopt != 0 ? std::string("-") + static_cast<char>(optopt) : argv[optind - 1];
            throw usage_error("unknown option " + quoted(bad) + " (orvek-render --help lists the options)");
        }
        }
    }
    // Catches an --at TIME that ends the options, either as the last word or directly before "--",
    // where the loop stops without seeing another argument.
    if (pending_at) throw usage_error("--at needs TIME PARAMETER=VALUE, for example --at 0.5 gate=0");
    // Whatever follows "--" is the output.
    for (int i = optind; i < argc; ++i) {
        if (!options.output_path.empty())
            throw usage_error("unexpected argument " + quoted(argv[i]) + " (the output is " +
                              quoted(options.output_path) + ")");
        options.output_path = argv[i];
    }
    return options;
}

const char* usage_text()
{
    // A raw string, printed exactly as it stands here. The defaults and limits it mentions are
    // plain text, so a change such as a new default_length_seconds in main.cpp must be repeated
    // here by hand.
    return R"(usage: orvek-render [OPTIONS] [OUTPUT.wav|OUTPUT.flac]

Loads a VST 2.4 module as a workstation does and renders it offline.

module and parameters
  -m, --module FILE.so          the module (default: the built Morvandel_42qx.so)
  -l, --list                    print the module's description and parameters
  -s, --set PARAMETER=VALUE     set a parameter (name or index) in its own units,
                                through the module's text conversion
  -n, --set-normalized PARAMETER=VALUE
                                set a parameter to a normalised value 0 .. 1
  -a, --at TIME PARAMETER=VALUE change a parameter at TIME seconds (repeatable)
      --midi FILE.mid           play a standard MIDI file from time 0
      --syx FILE.syx            send the system-exclusive messages of a file at
                                time 0 (repeatable)
      --load-preset FILE.fxp    load a program preset before any --set
      --save-preset FILE.fxp    save the state after the --set options

rendering
  -r, --rate HZ                 sample rate (default 48000)
  -b, --block FRAMES            largest block (default 512); blocks are split
                                at event times
  -t, --length SECONDS          playing time (default: the last event, or 2)
      --tail SECONDS            release time after it, held notes released
                                (default 1)
  -o, --output FILE             WAV or FLAC output (or give it last)
  -f, --format 16|24|float      sample format (default 24; FLAC has no float)
      --plot FILE.png           draw the waveform, its envelope and a spectrum
  -q, --quiet                   no progress bar, notes or summary
  -h, --help                    this text
      --version                 the host's version

Exit status: 0 done, 1 the module, a file or the render failed, 2 the command
line is wrong.
)";
}
