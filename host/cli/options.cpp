/*
 * Turns the command line into one Options record, or throws a usage error at the first problem,
 * and holds the help text. A getopt_long loop hands each option to a switch that stores its
 * argument or sends it through a small checking parser; --at and --ramp instead open a pending
 * state that the plain arguments after them must complete. The option codes tie the table to the
 * switch, so a new option needs an entry in both. Rules that involve the whole line are checked
 * after the loop. Parameter names are kept as text, because no plug-in is open yet.
 */
#include "options.h"

#include <getopt.h>

#include <algorithm>

#include "host_error.h"
#include "text.h"

namespace {

// These limits are inclusive: a rate of exactly 8000 or 384000 is accepted, and so is a block of
// 65536 frames.
constexpr int min_rate = 8000;
constexpr int max_rate = 384000;
constexpr int max_block = 65536;
// Bounds --gain on both sides and --normalize from below; the upper end for --normalize is 0.
constexpr double max_gain_db = 120.0;

// Codes for options without a short letter. They start at 1000, above every character code, so
// they cannot collide with a letter or with the codes 1, ':' and '?' that getopt_long returns
// itself.
enum LongOnly : int {
    opt_midi = 1000,
    opt_syx,
    opt_tail,
    opt_load_preset,
    opt_preset,
    opt_save_preset,
    opt_plot,
    opt_version,
    opt_lv2,
    opt_automation,
    opt_ramp,
    opt_gain,
    opt_normalize,
    opt_json,
    opt_input,
    opt_clap,
};

// The null third field makes getopt_long return the last field as the code, so --rate and -r both
// arrive as 'r' and share one case. The entry of zeros marks the end of the table and has to stay
// last.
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
    {"preset", required_argument, nullptr, opt_preset},
    {"save-preset", required_argument, nullptr, opt_save_preset},
    {"plot", required_argument, nullptr, opt_plot},
    {"lv2", required_argument, nullptr, opt_lv2},
    {"clap", required_argument, nullptr, opt_clap},
    {"automation", required_argument, nullptr, opt_automation},
    {"ramp", required_argument, nullptr, opt_ramp},
    {"gain", required_argument, nullptr, opt_gain},
    {"normalize", required_argument, nullptr, opt_normalize},
    {"json", no_argument, nullptr, opt_json},
    {"input", required_argument, nullptr, opt_input},
    {nullptr, 0, nullptr, 0},
};

// Leading '-': arguments that are not options come back in order as code 1,
// so that "--at TIME NAME=VALUE" and "--ramp T0 T1 NAME=V0:V1" keep their
// later parts next to the first.
// Leading ':' after it: a missing argument is reported as ':'.
constexpr const char* short_options = "-:hlqm:s:n:a:r:b:t:o:f:";

// Checks the form of a setting, not whether the parameter exists. A plain value stays text, since
// its units belong to a plug-in that is not loaded yet; a normalised one is converted here because
// its range is the same for all parameters.
ParameterSetting parse_setting(const std::string& text, bool normalised, const std::string& option)
{
    // Splitting at the last '=' lets a parameter name contain one: "a=b=1" sets "a=b" to "1". An
    // empty name or an empty value is refused.
    const size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
        throw usage_error(option + " needs PARAMETER=VALUE, got " + quoted(text));
    ParameterSetting setting;
    setting.parameter = text.substr(0, equals);
    setting.value = text.substr(equals + 1);
    setting.normalised = normalised;
    // The text as typed is kept for messages, such as the one for a change after the end of the
    // render.
    setting.spelled = text;
    if (normalised) {
        const auto value = parse_number(setting.value);
        // A value outside the range is refused rather than clamped, so 1.2 is an error and does
        // not become 1.
        if (!value || *value < 0.0 || *value > 1.0)
            throw usage_error(option + " " + quoted(text) + ": a normalised value is a number from 0 to 1");
        setting.normalised_value = static_cast<float>(*value);
    }
    return setting;
}

// Zero makes sense for a point in time or a tail but not for a playing time, so --length is the
// caller that passes false for allow_zero.
double parse_seconds(const std::string& text, const std::string& option, bool allow_zero)
{
    const auto value = parse_number(text);
    // The message spells the limit out as 86400, so a change to longest_seconds has to be repeated
    // in it.
    if (!value || *value < 0.0 || (!allow_zero && *value == 0.0) || *value > longest_seconds)
        throw usage_error(option + " " + quoted(text) + ": expected a time in seconds" +
                          (allow_zero ? " (0 or more)" : " (more than 0)") + ", at most 86400");
    return *value;
}

// Both ends of the range are allowed. The narrowing cast comes after the range check, so the value
// is known to fit an int.
int parse_bounded_int(const std::string& text, const std::string& option, int low, int high, const char* what)
{
    const auto value = parse_integer(text);
    if (!value || *value < low || *value > high)
        throw usage_error(option + " " + quoted(text) + ": expected " + what + " from " + std::to_string(low) +
                          " to " + std::to_string(high));
    return static_cast<int>(*value);
}

// "16", "flac", "wav,32": a sample format, a file type, or both.
void parse_format(const std::string& text, Options& options)
{
    // Several spellings lead to one format. A bare "32" means 32-bit integers; 32-bit floating
    // point has to be asked for as "float", "32f" or "float32".
    static const struct {
        const char* name;
        SampleFormat format;
    } samples[] = {{"16", SampleFormat::pcm16},      {"pcm16", SampleFormat::pcm16}, {"24", SampleFormat::pcm24},
                   {"pcm24", SampleFormat::pcm24},   {"32", SampleFormat::pcm32},    {"pcm32", SampleFormat::pcm32},
                   {"float", SampleFormat::float32}, {"32f", SampleFormat::float32}, {"float32", SampleFormat::float32}};
    static const struct {
        const char* name;
        SoundContainer container;
    } containers[] = {{"wav", SoundContainer::wav},   {"rf64", SoundContainer::rf64}, {"flac", SoundContainer::flac},
                      {"aiff", SoundContainer::aiff}, {"aif", SoundContainer::aiff},  {"ogg", SoundContainer::ogg},
                      {"vorbis", SoundContainer::ogg}, {"caf", SoundContainer::caf}};
    // For "wav,32" the parts run from 0 to 3 and from 4 to 6, then start becomes 7 and the loop
    // ends. The min() turns a missing comma into the end of the text. The <= gives an empty text
    // or a trailing comma one more, empty part, which matches no entry and is refused.
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find(',', start), text.size());
        const std::string part = text.substr(start, end - start);
        bool known = false;
        for (const auto& entry : samples)
            if (same_text(part, entry.name)) {
                // A later part of the same kind replaces an earlier one, so "16,24" gives 24 bits.
                // A kind that is not named leaves its option untouched.
                options.format = entry.format;
                known = true;
            }
        for (const auto& entry : containers)
            if (same_text(part, entry.name)) {
                options.container = entry.container;
                known = true;
            }
        if (!known)
            throw usage_error("--format " + quoted(text) +
                              ": expected 16, 24 or float (or 32 for 32-bit integers) samples, a file type "
                              "(wav, rf64, flac, aiff, ogg, caf), or both, as in wav,32");
        start = end + 1;
    }
}

// The caller supplies the inclusive range, which the message repeats: --gain allows amplification,
// while --normalize stops at 0.
double parse_decibels(const std::string& text, const std::string& option, double low, double high)
{
    const auto value = parse_number(text);
    if (!value || *value < low || *value > high)
        throw usage_error(option + " " + quoted(text) + ": expected a level in dB from " + number_text(low) + " to " +
                          number_text(high));
    return *value;
}

// NAME=V0:V1, two numbers in the control's own units.
RampSetting parse_ramp(double from, double to, const std::string& text)
{
    RampSetting ramp;
    ramp.from_seconds = from;
    ramp.to_seconds = to;
    // In "freq=200:400" the '=' is at 4 and the ':' at 8, which gives "200" and "400". Searching
    // from the end lets the parameter name contain either character.
    const size_t equals = text.rfind('=');
    const size_t colon = text.rfind(':');
    // Without a ':' after the '=', the length passed to substr wraps to a huge number and the
    // first part just runs to the end of the text. That does no harm, because the second number is
    // then missing and the test below refuses the ramp.
    const auto start = equals == std::string::npos ? std::nullopt : parse_number(text.substr(equals + 1, colon - equals - 1));
    const auto end = colon == std::string::npos || colon < equals ? std::nullopt : parse_number(text.substr(colon + 1));
    if (equals == std::string::npos || equals == 0 || !start || !end)
        throw usage_error("--ramp needs T0 T1 PARAMETER=V0:V1 with two numbers, got " + quoted(text));
    // Equal times are refused as well as reversed ones, since a straight line between two values
    // needs some time to cross.
    if (!(to > from))
        throw usage_error("--ramp " + number_text(from) + " " + number_text(to) + " " + text +
                          ": the ramp must end after it starts");
    ramp.parameter = text.substr(0, equals);
    ramp.from_value = *start;
    ramp.to_value = *end;
    // Put together again from its pieces, because T0, T1 and the setting came as separate
    // arguments. The times are printed from their numbers and may look different from what was
    // typed.
    ramp.spelled = "--ramp " + number_text(from) + " " + number_text(to) + " " + text;
    return ramp;
}

// Name of the option for error messages. A short letter is shown by its long name, -r as --rate,
// and an abbreviation such as --len comes out in full, as --length.
std::string option_spelling(int code, int long_index)
{
    if (long_index >= 0) return std::string("--") + long_options[long_index].name;
    // The test of entry.name skips the closing entry of the table. Codes outside the table, such
    // as 1 for a plain argument, fall through to the last line, because this runs for each code
    // before the switch looks at it.
    for (const option& entry : long_options)
        if (entry.val == code && entry.name) return std::string("--") + entry.name;
    return std::string("-") + static_cast<char>(code);
}

}  // namespace

Options parse_options(int argc, char** argv)
{
    Options options;
    // --at TIME or --ramp T0 [T1] seen, their later parts not yet.
    enum class Pending { none, at, ramp_end, ramp_setting } pending = Pending::none;
    // pending_seconds holds the time of --at or the T0 of --ramp, which can share it because just
    // one of them can be pending at once; pending_end holds T1.
    double pending_seconds = 0.0, pending_end = 0.0;
    // Chooses its text by the current state, so it has to be called before pending is reset.
    const auto pending_complaint = [&] {
        return usage_error(pending == Pending::at
                               ? "--at needs TIME PARAMETER=VALUE, for example --at 0.5 gate=0"
                               : "--ramp needs T0 T1 PARAMETER=V0:V1, for example --ramp 0 2 freq=200:400");
    };

    // Stops getopt from printing its own messages; the cases ':' and default below report these
    // errors as exceptions instead.
    opterr = 0;
    optind = 0;  // full re-initialisation of getopt's state
    for (;;) {
        // Set back on each turn, because getopt_long writes it only for a long option and a short
        // one would otherwise be reported under the previous name.
        int long_index = -1;
        const int code = getopt_long(argc, argv, short_options, long_options, &long_index);
        if (code == -1) break;
        // While parts are outstanding only a plain argument may follow. "--at 0.5 --list"
        // therefore stops here, instead of taking a later word for the missing setting.
        if (pending != Pending::none && code != 1) throw pending_complaint();
        // optarg is null for options that take no argument, and a std::string cannot be built from
        // a null pointer.
        const std::string argument = optarg ? optarg : "";
        const std::string spelling = option_spelling(code, long_index);
        switch (code) {
        case 1:
            // For "--ramp 0 2 freq=200:400" the option itself takes 0, then this case runs twice:
            // "2" moves the state from ramp_end to ramp_setting, and "freq=200:400" completes the
            // ramp and clears it. The empty origin stored for --at marks the change as coming from
            // the command line.
            if (pending == Pending::at) {
                options.timed.push_back({pending_seconds, parse_setting(argument, false, "--at"), ""});
                pending = Pending::none;
            } else if (pending == Pending::ramp_end) {
                // Zero is let through here although no ramp can end there; parse_ramp refuses it
                // once both times are known.
                pending_end = parse_seconds(argument, "--ramp", true);
                pending = Pending::ramp_setting;
            } else if (pending == Pending::ramp_setting) {
                options.ramps.push_back(parse_ramp(pending_seconds, pending_end, argument));
                pending = Pending::none;
            } else if (options.output_path.empty()) {
                // A lone "-" also comes this way, since getopt counts it as a plain argument; it
                // stands for standard output.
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
        case 's': options.settings.push_back(parse_setting(argument, false, spelling)); break;
        case 'n': options.settings.push_back(parse_setting(argument, true, spelling)); break;
        // getopt delivers just the time with the option. The setting is the next argument and
        // arrives as code 1.
        case 'a':
            pending_seconds = parse_seconds(argument, "--at", true);
            pending = Pending::at;
            break;
        case opt_ramp:
            pending_seconds = parse_seconds(argument, "--ramp", true);
            pending = Pending::ramp_end;
            break;
        case opt_lv2: options.lv2_plugin = argument; break;
        case opt_clap: options.clap_plugin = argument; break;
        case opt_automation: options.automation_paths.push_back(argument); break;
        case opt_gain: options.gain_db = parse_decibels(argument, spelling, -max_gain_db, max_gain_db); break;
        case opt_normalize: options.normalize_dbfs = parse_decibels(argument, spelling, -max_gain_db, 0.0); break;
        case opt_json: options.json = true; break;
        case opt_input: options.input_path = argument; break;
        case opt_midi: options.midi_path = argument; break;
        case opt_syx: options.sysex_paths.push_back(argument); break;
        case 'r':
            options.sample_rate = parse_bounded_int(argument, spelling, min_rate, max_rate, "a sample rate in Hz");
            break;
        case 'b':
            options.block_size = parse_bounded_int(argument, spelling, 1, max_block, "a block size in frames");
            break;
        // The optional stays empty unless --length is given, which is how make_plan knows to take
        // the length from the input sound or the events.
        case 't': options.length_seconds = parse_seconds(argument, spelling, false); break;
        case opt_tail: options.tail_seconds = parse_seconds(argument, spelling, true); break;
        case 'o':
            // Naming the same file again is accepted; a different one is an error rather than a
            // silent replacement.
            if (!options.output_path.empty() && options.output_path != argument)
                throw usage_error("two outputs given: " + quoted(options.output_path) + " and " + quoted(argument));
            options.output_path = argument;
            break;
        case 'f': parse_format(argument, options); break;
        case opt_load_preset: options.load_preset_path = argument; break;
        case opt_preset: options.factory_preset = argument; break;
        case opt_save_preset: options.save_preset_path = argument; break;
        case opt_plot: options.plot_path = argument; break;
        case ':':
            // getopt has already stepped past the option that lacks its argument, so it is the
            // word before optind.
            throw usage_error(std::string(argv[optind - 1]) + " needs an argument");
        default: {
            // An unknown short letter is left in optopt, which matters in a group such as -qZ,
            // where just the Z is wrong. An unknown long option leaves optopt at 0, and the word
            // is shown as typed.
            const std::string bad = optopt != 0 ? std::string("-") + static_cast<char>(optopt) : argv[optind - 1];
            throw usage_error("unknown option " + quoted(bad) + " (orvek-render --help lists the options)");
        }
        }
    }
    // Catches a line that ends too early, such as one whose last words are "--at 0.5".
    if (pending != Pending::none) throw pending_complaint();
    if (!options.factory_preset.empty() && !options.load_preset_path.empty())
        throw usage_error("--preset and --load-preset both load a preset; give one");
    // A gain of 0 dB changes nothing, so --gain 0 beside --normalize is let through.
    if (options.normalize_dbfs && options.gain_db != 0.0)
        throw usage_error("--gain and --normalize both set the level; give one");
    // Whatever follows "--" is the output.
    for (int i = optind; i < argc; ++i) {
        if (!options.output_path.empty())
            throw usage_error("unexpected argument " + quoted(argv[i]) + " (the output is " +
                              quoted(options.output_path) + ")");
        options.output_path = argv[i];
    }
    return options;
}

// Returns a string literal, which lives as long as the program and must not be freed.
const char* usage_text()
{
    // The raw string needs no escapes but ends at the first closing parenthesis followed by a
    // double quote, so the text must not contain that pair. Defaults and limits are typed in by
    // hand: the playing time of 2, for one, repeats default_length_seconds in main.cpp and has to
    // change with it.
    return R"(usage: orvek-render [OPTIONS] [OUTPUT]

Loads a VST 2.4 module, an LV2 plug-in or a CLAP plug-in as a workstation
does and renders it offline to a sound file (OUTPUT, or "-" for standard
output): an instrument played by parameter changes and MIDI, or an effect
fed a sound file (--input).

plug-in and parameters
  -m, --module FILE.so|BUNDLE.lv2|FILE.clap
                                a VST module (default: the built Morvandel_42qx.so),
                                an LV2 bundle folder or a CLAP file
      --lv2 URI|NAME            an LV2 plug-in, found in LV2_PATH, the build's
                                lv2/ folder, the install's lib/lv2, ~/.lv2,
                                /usr/local/lib/lv2 and /usr/lib/lv2
      --clap ID|NAME            a CLAP plug-in, found in CLAP_PATH, the build
                                folder, the install's lib/clap, ~/.clap,
                                /usr/local/lib/clap and /usr/lib/clap (with
                                --module FILE.clap: one of that file's)
  -l, --list                    print the plug-in's description and parameters
  -s, --set PARAMETER=VALUE     set a parameter (name, symbol or index) in its
                                own units
  -n, --set-normalized PARAMETER=VALUE
                                set a parameter to a normalised value 0 .. 1
  -a, --at TIME PARAMETER=VALUE change a parameter at TIME seconds (repeatable)
      --ramp T0 T1 PARAMETER=V0:V1
                                move a parameter in a straight line from V0 at
                                T0 to V1 at T1, in a step at every block
      --automation FILE         timed changes from a file: lines of TIME NAME
                                VALUE, '#' starts a comment (repeatable)
      --input FILE              feed a sound file (any type libsndfile reads)
                                into the plug-in's audio inputs from time 0;
                                its channels must be the plug-in's inputs and
                                its rate --rate (without it, inputs are silent)
      --midi FILE.mid           play a standard MIDI file from time 0
      --syx FILE.syx            send the system-exclusive messages of a file at
                                time 0 (repeatable)
      --preset NAME             apply a factory preset of the plug-in (--list
                                shows them) before any --set: an LV2 preset
                                of its bundle, for VST NAME.fxp beside the
                                module (MODULE.presets/) or in the install's
                                share/MODULE/presets, for CLAP one of the LV2
                                bundle of the same name beside the file
                                (lv2/NAME.lv2 as built, ../lv2/NAME.lv2 as
                                installed) or in the LV2 folders
      --load-preset FILE        load a preset before any --set (.fxp for VST,
                                an LV2 preset in Turtle for LV2, the state
                                bytes for CLAP)
      --save-preset FILE        save the state after the --set options, in
                                the same forms; an LV2 preset is the file's
                                own (its subject "<>"), labelled with the
                                file's name without its extension

rendering
  -r, --rate HZ                 sample rate (default 48000)
  -b, --block FRAMES            largest block (default 512); blocks are split
                                at event times
  -t, --length SECONDS          playing time (default: the --input file's
                                length, else the last event, or 2)
      --tail SECONDS            release time after it, held notes released
                                (default 1)
  -o, --output FILE             the sound file (or give it last); "-" for
                                standard output
  -f, --format FORMAT           samples 16, 24, 32 or float (default 24), a file
                                type wav, rf64, flac, aiff, ogg or caf (default:
                                by the extension, else wav), or both: wav,32
      --gain DB                 amplify by DB decibels
      --normalize DBFS          amplify so that the peak is DBFS (0 or less)
      --plot FILE.png           draw the waveform, its envelope and a spectrum
      --json                    the summary as one JSON object
  -q, --quiet                   no progress bar, notes or summary
  -h, --help                    this text
      --version                 the host's version

Exit status: 0 done, 1 the plug-in, a file or the render failed, 2 the
command line is wrong; a signal that ends the render ends the host with it.
)";
}
