// The build-time check of a generator's description: each rule refuses what
// would crash an engine or mislead a host.
#include "description_check.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <limits>
#include <map>

#include "collector.h"
#include "control_names.h"
#include "dsp.h"
#include "engine.h"
#include "generator_factory.h"
#include "meta.h"
#include "port_symbols.h"

namespace {

// The collector, also recording the sound files that it ignores.
class DescriptionRecorder : public VSTUI {
public:
    using VSTUI::VSTUI;
    // Keeps the generator's label pointer without copying the text, and leaves the sound file slot
    // unwritten.
    void addSoundfile(const char* label, const char*, Soundfile**) override { sound_files.push_back(label); }
    std::vector<const char*> sound_files;
};

// %g prints at most six significant digits, so that even "-1.79769e+308" fits the buffer with room
// to spare.
std::string text_of(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A null text is shown as an empty pair of quotes, so messages can be built from labels and values
// that were never set.
std::string quoted(const char* text) { return std::string("\"") + (text ? text : "") + "\""; }

// The whole number `text` stands for, when it is one from low to high.
bool whole_number(const char* text, long low, long high, long* value)
{
    // The text must not be null. On failure *value may still have been overwritten, so callers
    // must not use it then.
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success; a stale error would refuse a
    // good number.
    errno = 0;
    *value = std::strtol(text, &end, 10);
    // The tests refuse, in order, a text without digits, trailing characters as in "12x",
    // overflow, and a number outside the bounds. Leading blanks and a sign are accepted, as strtol
    // skips them.
    return end != text && *end == '\0' && errno == 0 && *value >= low && *value <= high;
}

// Gathers the report in the order the checks run; each line starts with the plug-in's name.
class ProblemList {
public:
    explicit ProblemList(const char* plugin_name) : name(plugin_name) {}

    void add(const std::string& problem) { lines.push_back(name + ": " + problem); }
    void add_for(const ui_elem_record_t& e, int32_t control_number, const std::string& problem)
    {
        // A control without a usable label is identified by its number in declaration order
        // instead.
        const bool labelled = e.label && *e.label;
        add((labelled ? "control " + quoted(e.label) : "control number " + std::to_string(control_number)) + ": " +
            problem);
    }

    std::vector<std::string> lines;

private:
    std::string name;
};

// Inputs and outputs go through the same loop; the member pointer in the table selects which rate
// function is asked.
void check_channels(dsp& generator, ProblemList& problems)
{
    const struct {
        const char* what;
        int count;
        int (dsp::*rate)(int);
    } directions[] = {{"input", generator.getNumInputs(), &dsp::getInputRate},
                      {"output", generator.getNumOutputs(), &dsp::getOutputRate}};
    for (const auto& d : directions) {
        if (d.count < 0 || d.count > max_audio_channels) {
            problems.add(std::to_string(d.count) + " audio " + d.what + "s: a plug-in carries 0 .. " +
                         std::to_string(max_audio_channels));
            // With a count out of bounds the channels are not asked for their rates, which keeps
            // the loop below within max_audio_channels calls.
            continue;
        }
        // Every channel runs at the host's sample rate, which rate 1 means.
        for (int c = 0; c < d.count; ++c) {
            const int rate = (generator.*d.rate)(c);
            if (rate != 1)
                problems.add(std::string("audio ") + d.what + " " + std::to_string(c) + " runs at rate " +
                             std::to_string(rate) + ", not at the host's sample rate (rate 1)");
        }
    }
}

// Reports what is wrong with the control's own numbers. A negative step is reported besides a bad
// range, while the range tests exclude each other and give at most one line.
void check_values(const ui_elem_record_t& e, int32_t number, ProblemList& problems)
{
    // Bargraphs are declared without an initial value, so theirs is not held against the range.
    const bool output = is_output_control(e.kind);
    const struct {
        const char* what;
        float value;
    } values[] = {{"initial value", e.init}, {"minimum", e.min}, {"maximum", e.max}, {"step", e.step}};
    bool finite = true;
    for (const auto& v : values)
        if (!std::isfinite(v.value)) {
            problems.add_for(e, number, std::string(v.what) + " " + text_of(v.value) + " is not a finite number");
            finite = false;
        }
    // Comparisons with NaN are false, so the tests below would let such a range through or
    // describe it wrongly.
    if (!finite) return;
    const std::string range = text_of(e.min) + " .. " + text_of(e.max);
    if (e.step < 0.0f) problems.add_for(e, number, "step " + text_of(e.step) + " is negative");
    if (e.min == e.max)
        problems.add_for(e, number, "range " + range + " is empty");
    else if (e.min > e.max)
        problems.add_for(e, number, "range " + range + " is reversed");
    else if (!output && (e.init < e.min || e.init > e.max))
        problems.add_for(e, number, "initial value " + text_of(e.init) + " is outside its range " + range);
}

// Whether the range's arithmetic reaches every value of the control's grid
// (the values from the minimum in whole steps): the span is a normal single
// precision number, the step no wider than the span, and no value of the
// grid within one step of zero other than zero itself, which the mapping
// snaps to zero.
void check_grid(const ui_elem_record_t& e, int32_t number, ProblemList& problems)
{
    // Two finite ends can still have an infinite span: -3e38 .. 3e38 spans 6e38, beyond the
    // largest float of about 3.4e38.
    const float span = e.max - e.min;
    if (!std::isfinite(span))
        return problems.add_for(e, number, "its span " + text_of(e.min) + " .. " + text_of(e.max) +
                                               " overflows single precision");
    // Ends that differ by less than about 1.18e-38 leave a subnormal span, which has lost
    // precision.
    if (std::fabs(span) < std::numeric_limits<float>::min())
        return problems.add_for(e, number, "its span " + text_of(e.min) + " .. " + text_of(e.max) +
                                               " is below the smallest normal number");
    // Only input controls with a positive step have a grid; this also keeps the divisions below
    // away from a zero step.
    if (!is_input_control(e.kind) || e.step <= 0.0f) return;
    if (e.step > std::fabs(span))
        return problems.add_for(e, number, "its step " + text_of(e.step) + " is wider than its range " +
                                               text_of(e.min) + " .. " + text_of(e.max));
    const double step = e.step;
    // The index of the last grid value, counting the minimum as 0: a span of 2 with step 0.3 gives
    // 6.
    const double steps = std::floor(std::fabs(static_cast<double>(span)) / step);
    // The index at which the grid comes closest to zero. For -1 .. 1 with step 0.3 it is
    // round(3.33) = 3, whose value -0.1 is neither 0 nor a whole step away, so the control is
    // refused. With step 0.25 it is 4, whose value is exactly 0, and its neighbours lie a full
    // step off.
    const double nearest_zero = std::round(-static_cast<double>(e.min) / step);
    // Counted by offset: past 2^53 a double steps by more than 1.
    for (int offset = -1; offset <= 1; ++offset) {
        const double n = nearest_zero + offset;
        // The index nearest zero may lie outside the range, as for 1 .. 5 with step 1, where it is
        // -1; only values the control can take count.
        if (n < 0 || n > steps) continue;
        const double value = e.min + n * step;
        // Within rounding of 0 or of a whole step, it is one.
        if (std::fabs(value) > step * 1e-3 && std::fabs(value) < step * (1 - 1e-3))
            return problems.add_for(e, number, "its grid value " + text_of(value) +
                                                   " lies within one step of zero, where the mapping gives 0, which "
                                                   "is not on its grid");
    }
}

// Texts hosts show or store must be UTF-8.
bool is_utf8(const char* text)
{
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the
    // comparisons.
    const auto* c = reinterpret_cast<const unsigned char*>(text);
    while (*c) {
        // The number of continuation bytes the lead byte announces, or -1 for a byte that cannot
        // start a character.
        int extra = *c < 0x80 ? 0 : (*c & 0xE0) == 0xC0 ? 1 : (*c & 0xF0) == 0xE0 ? 2 : (*c & 0xF8) == 0xF0 ? 3 : -1;
        // Leads 0xC0 and 0xC1 could only encode ASCII in two bytes, and leads above 0xF4 only
        // codes past 0x10FFFF.
        if (extra < 0 || (extra == 1 && *c < 0xC2) || (extra == 3 && *c > 0xF4)) return false;
        const unsigned first = *c++;
        // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 continuation bytes.
        // E2 82 AC starts with 2, becomes 0x82 and ends as 0x20AC.
        unsigned code = first & (0x3Fu >> extra);
        for (int k = 0; k < extra; ++k, ++c) {
            // The terminating zero fails this test too, so a character cut off at the end of the
            // text is refused without reading past it.
            if ((*c & 0xC0) != 0x80) return false;
            code = (code << 6) | (*c & 0x3Fu);
        }
        // Refuses codes written in more bytes than they need, the surrogates 0xD800 .. 0xDFFF, and
        // codes past 0x10FFFF.
        if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
    }
    return true;
}

// "midi" mappings: "ctrl N" (N 0 .. 127) on an input control that is a
// parameter, one control per controller.
void check_midi(const VSTUI& desc, int32_t j, int32_t number, std::map<long, const char*>& controllers,
                ProblemList& problems)
{
    // The controllers map is shared by the calls for all controls of one description, which is how
    // a second claim on a controller is noticed.
    const ui_elem_record_t& e = desc.elems[j];
    const auto list = desc.elem_meta.find(j);
    if (list == desc.elem_meta.end()) return;
    for (const auto& [key, value] : list->second) {
        if (std::strcmp(key, "midi") != 0) continue;
        const std::string mapping = "\"midi\" mapping " + quoted(value);
        // Output controls have ports, so they must be sorted out before the port test, which then
        // leaves only the voice controls.
        if (is_output_control(e.kind)) {
            problems.add_for(e, number, mapping + " on an output control, which no controller moves");
            continue;
        }
        if (e.port < 0) {
            problems.add_for(e, number, mapping + " on a voice control, which notes drive");
            continue;
        }
        long controller = -1;
        // The prefix takes five characters including the blank, so "ctrl 7" parses as 7, while
        // "ctrl 128" and "ctrl 7x" are refused.
        const bool ctrl = value && std::strncmp(value, "ctrl ", 5) == 0 && whole_number(value + 5, 0, 127, &controller);
        if (!ctrl) {
            problems.add_for(e, number, mapping + " is not one the layer carries (\"ctrl 0\" .. \"ctrl 127\")");
            continue;
        }
        // emplace leaves an existing entry alone, so the message names the control that claimed
        // the controller first.
        const auto [taken, fresh] = controllers.emplace(controller, e.label);
        if (!fresh)
            problems.add_for(e, number, "controller " + std::to_string(controller) + " is already mapped to control " +
                                            quoted(taken->second));
    }
}

// A declared "symbol": a C identifier of a parameter, its own, and none a
// port or the plug-in's own parameters have.
void check_symbol(const VSTUI& desc, int32_t j, int32_t number, std::map<std::string, const char*>& symbols,
                  ProblemList& problems)
{
    // Of several "symbol" entries only the last is checked. Each return below ends the checks at
    // the first problem, and a refused symbol is not entered in the map.
    const char* symbol = desc.last_meta(j, "symbol");
    if (!symbol) return;
    const ui_elem_record_t& e = desc.elems[j];
    const std::string declared = "\"symbol\" " + quoted(symbol);
    if (e.port < 0) return problems.add_for(e, number, declared + " on a voice control, which is no parameter");
    if (!is_c_identifier(symbol))
        return problems.add_for(e, number, declared + " is not a C identifier (letters, digits and _, not first a digit)");
    if (is_port_symbol(symbol))
        return problems.add_for(e, number, declared + " is the symbol of an audio or MIDI port");
    // These two parameters exist only with voices, so without them a control may use either
    // symbol.
    if (desc.voice_mode && (std::strcmp(symbol, "polyphony") == 0 || std::strcmp(symbol, "tuning") == 0))
        return problems.add_for(e, number, declared + " is the symbol of the plug-in's own " + quoted(symbol));
    // Keyed by std::string so that equal texts clash even when their pointers differ.
    const auto [taken, fresh] = symbols.emplace(symbol, e.label);
    if (!fresh) problems.add_for(e, number, declared + " is already control " + quoted(taken->second) + "'s");
}

}  // namespace

// Checks the metadata and channels first, then each control by itself, and last the rules that
// need the whole description, such as the names. It goes on after a problem, so one run reports as
// many as it can.
std::vector<std::string> description_problems(dsp& generator)
{
    Meta meta;
    generator.metadata(&meta);
    const auto name = meta.find("name");
    // An empty declared name counts as none; a "name" entry in the metadata takes precedence over
    // it.
    const bool named = name != meta.end() || *declared_plugin_name();
    ProblemList problems(name != meta.end() ? name->second : named ? declared_plugin_name() : "mydsp");
    // Two plug-ins of one default name would clash in every host.
    if (!named)
        problems.add("the plug-in has no name: declare one in metadata() (m->declare(\"name\", \"My Plug-in\")) "
                     "or give one to orvek_add_plugin (PLUGIN_NAME \"My Plug-in\")");

    long voices = 0;
    const auto declared_voices = meta.find("nvoices");
    if (declared_voices != meta.end() &&
        !whole_number(declared_voices->second, 0, VSTPlugin::max_voices, &voices)) {
        problems.add("\"nvoices\" " + quoted(declared_voices->second) + " is not a whole number 0 .. " +
                     std::to_string(VSTPlugin::max_voices));
        // The failed parse may have stored an out-of-range number; the rest of the check goes on
        // as for a plug-in without voices.
        voices = 0;
    }
    for (const auto& [key, value] : meta)
        if (!is_utf8(key) || !is_utf8(value))
            problems.add("metadata " + (is_utf8(key) ? quoted(key) : std::string("key")) + ": its text is not UTF-8");
    check_channels(generator, problems);
    if (generator.getNumInputs() == 0 && generator.getNumOutputs() == 0)
        problems.add("no audio inputs and no audio outputs: a plug-in needs at least one");

    // The voice count decides whether "freq", "gain" and "gate" are taken as voice controls or
    // become parameters, so it must be known before the controls are collected.
    DescriptionRecorder desc(static_cast<int>(voices));
    generator.buildUserInterface(&desc);
    std::map<long, const char*> controllers;
    std::map<int32_t, int32_t> numbers;  // element -> control number
    std::map<std::string, const char*> symbols;  // declared symbol -> its control's label
    int32_t number = 0;  // controls counted from 1, in declaration order
    for (int32_t j = 0; j < desc.elem_count; ++j) {
        const ui_elem_record_t& e = desc.elems[j];
        if (!is_input_control(e.kind) && !is_output_control(e.kind)) continue;
        // Boxes are not counted, so an element index and a control number differ; the map lets the
        // later loops quote the same number.
        numbers[j] = ++number;
        if (!e.label || !*e.label) problems.add_for(e, number, "it has no label");
        const bool labelled_in_utf8 = !e.label || is_utf8(e.label);
        if (!labelled_in_utf8) problems.add("control number " + std::to_string(number) + ": its label is not UTF-8");
        const auto meta_list = desc.elem_meta.find(j);
        if (meta_list != desc.elem_meta.end())
            for (const auto& [key, value] : meta_list->second)
                if ((key && !is_utf8(key)) || (value && !is_utf8(value)))
                    problems.add("control number " + std::to_string(number) + ": a metadata text is not UTF-8");
        // The grid arithmetic relies on finite values, an ordered range and a step that is not
        // negative, so it runs only if check_values added no line.
        const size_t before = problems.lines.size();
        check_values(e, number, problems);
        if (problems.lines.size() == before) check_grid(e, number, problems);
        check_midi(desc, j, number, controllers, problems);
        check_symbol(desc, j, number, symbols, problems);
    }
    if (voices > 0) {
        // Notes set "freq" and open "gate"; without them a note is silent.
        const struct {
            const char* name;
            int32_t elem;
        } voice_controls[] = {{"freq", desc.freq_elem}, {"gate", desc.gate_elem}};
        for (const auto& control : voice_controls) {
            if (control.elem >= 0) continue;
            std::string line = "with voices, it needs a control labelled " + quoted(control.name) + ", which notes drive";
            // Labels match by exact case, so "Freq" is not taken as the voice control; the first
            // input control that differs only in case is offered as a hint.
            for (int32_t j = 0; j < desc.elem_count; ++j)
                if (is_input_control(desc.elems[j].kind) && desc.elems[j].label &&
                    strcasecmp(desc.elems[j].label, control.name) == 0) {
                    line += " (is " + quoted(desc.elems[j].label) + " meant to be " + quoted(control.name) + "?)";
                    break;
                }
            problems.add(line);
        }
    }
    const ControlNames shown = control_names(desc);
    std::map<std::string, int32_t> names;  // name -> the first control of it
    for (int32_t j = 0; j < desc.elem_count; ++j) {
        const std::string& shown_name = shown.names[static_cast<size_t>(j)];
        // Elements without a shown name, among them boxes and voice controls, cannot clash in a
        // host.
        if (shown_name.empty() || numbers.count(j) == 0) continue;
        // "polyphony" and "tuning" are the plug-in's own with voices.
        if (voices > 0 && (shown_name == "polyphony" || shown_name == "tuning")) {
            problems.add_for(desc.elems[j], numbers[j], "with voices, " + quoted(shown_name.c_str()) +
                                                            " is the name of the plug-in's own parameter");
            continue;
        }
        // Names can clash although the labels differ: a control labelled "Osc 1 / Level" meets a
        // "Level" that was given its group "Osc 1". Pairs in the indistinct list are left to the
        // loop below, so they are not reported twice.
        const auto [taken, fresh] = names.emplace(shown_name, j);
        const bool indistinct_pair = std::find(shown.indistinct.begin(), shown.indistinct.end(),
                                               std::make_pair(taken->second, j)) != shown.indistinct.end();
        if (!fresh && !indistinct_pair)
            problems.add_for(desc.elems[j], numbers[j], "its name " + quoted(shown_name.c_str()) + " is control number " +
                                                            std::to_string(numbers[taken->second]) + "'s too");
    }
    // Reported under the earlier control of the pair, with the later one given by number.
    for (const auto& [first, second] : shown.indistinct)
        problems.add_for(desc.elems[first], numbers[first],
                         "control number " + std::to_string(numbers[second]) +
                             " has the same label in the same group, so that no host could tell them apart");
    for (int32_t j = 0; j < desc.elem_count; ++j)
        if (desc.elems[j].kind >= ui_vertical_box && desc.elems[j].label && !is_utf8(desc.elems[j].label))
            problems.add("a group's label is not UTF-8");
    // These were recorded while the interface was built and belong to no element, so they have no
    // control number.
    for (const char* label : desc.sound_files)
        problems.add("sound file " + quoted(label) + ": the layer loads no sound files");
    return problems.lines;
}
