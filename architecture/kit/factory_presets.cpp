/*
 * Turns a preset text file into lists of (control index, value) pairs, and those lists into
 * settings on an instrument or into C++ source. Reading goes through one Reader, which looks each
 * control up in the instrument and checks its value against that control's range. Problems are
 * collected with their line numbers and reading goes on, so one pass reports faults from many
 * lines. A preset with a fault stays in the result, so callers look at `problems` before they use
 * `presets`.
 */
#include "factory_presets.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "instrument.h"

namespace {

// '\r' counts as blank, so a file with CRLF line ends reads the same as one with LF.
std::string trimmed(const std::string& text)
{
    // Blank text has no first character to keep; without the early return, npos would reach substr
    // as a start position and throw.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string lower(std::string text)
{
    // tolower is undefined for negative values, which a plain char may hold for non-ASCII bytes;
    // hence the cast.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Leaves out the quote and the backslash, which factory_sounds_source relies on when it pastes
// names into string literals, and '_', which factory_preset_file_stem puts in place of a space.
bool is_name_character(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || std::string(" -+'().,&").find(c) != std::string::npos;
}

// A decimal number and nothing else, or false.
bool parse_number(const std::string& text, double* value)
{
    // strtod on "" reads nothing and stops at the terminator, so the test below would take it for
    // 0.
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    // "440 Hz" stops at the space and fails on *end, "1e999" sets errno, and "inf" and "nan",
    // which strtod accepts, fail on isfinite.
    return errno == 0 && *end == '\0' && std::isfinite(*value);
}

// For messages only: six significant digits show 0.1f as "0.1" rather than 0.10000000149.
std::string number_text(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The control parameters that `control` names (by symbol, name or, within
// groups, label).
std::vector<int> controls_named(const Instrument& instrument, const std::string& control)
{
    std::vector<int> found;
    // Parameters numbered from control_parameter_count() up are dropped, so a name that fits only
    // those is reported as an unknown control.
    for (int index : instrument.parameters_named(control))
        if (index < instrument.control_parameter_count()) found.push_back(index);
    return found;
}

// Good for one read(), since result_ is filled as the lines go by and is not reset. It holds
// references to the path and the instrument, so both must outlive it.
class Reader {
public:
    Reader(const std::string& path, const Instrument& instrument) : path_(path), instrument_(instrument) {}

    FactoryPresetFile read()
    {
        std::ifstream in(path_);
        if (!in) {
            result_.problems.push_back(path_ + ": cannot read the preset file");
            return result_;
        }
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            line_ = number;
            // The comment is cut before trimming, so "gain = 1  # loud" leaves "gain = 1". Without
            // a '#', find gives npos and substr keeps the whole line.
            const std::string text = trimmed(line.substr(0, line.find('#')));
            if (text.empty()) continue;
            if (text.front() == '[')
                start_preset(text);
            else
                add_setting(text);
        }
        // Said only when nothing else was: a file of settings without a heading has already been
        // reported line by line.
        if (result_.presets.empty() && result_.problems.empty())
            result_.problems.push_back(path_ + ": no preset (a preset starts with a line [Name])");
        return result_;
    }

private:
    // Returns void so that a check can write `return problem(...)`, which ends the work on that
    // line at its first problem.
    void problem(const std::string& text) { result_.problems.push_back(path_ + ":" + std::to_string(line_) + ": " + text); }

    void start_preset(const std::string& text)
    {
        // Drops the '[' and, if present, the ']': "[Warm Pad]" has 10 characters, so 8 are taken
        // from position 1.
        const std::string name = trimmed(text.substr(1, text.size() - 1 - (text.back() == ']' ? 1 : 0)));
        // A bad heading still starts a preset, so that its settings are checked.
        result_.presets.push_back({name, {}});
        if (text.back() != ']') return problem("a preset's name ends with ']'");
        if (name.empty()) return problem("a preset needs a name");
        if (!std::all_of(name.begin(), name.end(), is_name_character))
            return problem("preset name \"" + name + "\" may hold letters, digits, spaces and - + ' ( ) . , & only");
        // The bound stops short of the last entry, which is the preset just added and would match
        // itself.
        for (size_t i = 0; i + 1 < result_.presets.size(); ++i)
            if (lower(result_.presets[i].name) == lower(name)) return problem("a second preset named \"" + name + "\"");
    }

    void add_setting(const std::string& text)
    {
        const size_t equals = text.find('=');
        if (equals == std::string::npos) return problem("expected [Name] or control = value, got \"" + text + "\"");
        // Must come before the use of presets.back() below, which needs at least one preset.
        if (result_.presets.empty()) return problem("a setting before the first [Name]");
        const std::string control = trimmed(text.substr(0, equals));
        const std::string value_text = trimmed(text.substr(equals + 1));
        const std::vector<int> named = controls_named(instrument_, control);
        if (named.empty())
            return problem("unknown control \"" + control + "\" (not a symbol or name of " + Instrument::name() + ")");
        if (named.size() > 1) {
            std::string candidates;
            // Three matches read as "A", "B" or "C". The full names are listed, since the text
            // given fits them all.
            for (size_t i = 0; i < named.size(); ++i)
                candidates += (i == 0 ? "" : i + 1 == named.size() ? " or " : ", ") + ("\"" + instrument_.parameter(named[i]).name + "\"");
            return problem("control \"" + control + "\" is ambiguous: " + candidates);
        }
        const int index = named.front();
        const ParameterInfo& p = instrument_.parameter(index);
        if (p.output) return problem("control \"" + control + "\" is an output; only the plug-in sets it");
        double value;
        if (!parse_number(value_text, &value))
            return problem("control \"" + control + "\": \"" + value_text + "\" is not a number");
        // In the control's own precision: "0.1" is the least of a range from 0.1f.
        const float low = std::fmin(p.min, p.max), high = std::fmax(p.min, p.max);
        const auto single = static_cast<float>(value);
        // Bounds are sorted above because a control may have its min greater than its max. Both
        // ends of the range are allowed.
        if (single < low || single > high)
            return problem("control \"" + control + "\": " + value_text + " is outside its range " + number_text(low) +
                           " .. " + number_text(high));
        FactoryPreset& preset = result_.presets.back();
        // Compared by index, so setting a control once by symbol and once by name counts as twice.
        for (const auto& setting : preset.settings)
            if (setting.first == index) return problem("control \"" + control + "\" is set twice in this preset");
        // Keeps the double as parsed, not the float used for the range check.
        preset.settings.emplace_back(index, value);
    }

    const std::string& path_;
    const Instrument& instrument_;
    int line_ = 0;
    FactoryPresetFile result_;
};

}  // namespace

FactoryPresetFile read_factory_presets(const std::string& path, const Instrument& instrument)
{
    return Reader(path, instrument).read();
}

void apply_factory_preset(const FactoryPreset& preset, Instrument& instrument)
{
    // Settings go by index, so the instrument must have the same parameters as the one the file
    // was read against.
    for (const auto& [index, value] : preset.settings) instrument.set_value(index, value);
}

std::string factory_preset_file_stem(const std::string& name)
{
    std::string stem = name;
    std::replace(stem.begin(), stem.end(), ' ', '_');
    return stem;
}

// Needs a file without problems, which also means at least one preset: an empty `sounds` array
// would not compile. The arrays are numbered by the preset's position in the file, and the second
// loop refers to them by the same numbers.
std::string factory_sounds_source(const FactoryPresetFile& file)
{
    std::string source = "// The plug-in's factory sounds, made from its preset file when it is built.\n"
                         "namespace {\n\n";
    for (size_t i = 0; i < file.presets.size(); ++i) {
        const FactoryPreset& preset = file.presets[i];
        // C++ has no arrays of length zero, so such a preset gets no arrays here and null pointers
        // with count 0 in the table.
        if (preset.settings.empty()) continue;
        std::string controls, values;
        for (const auto& [index, value] : preset.settings) {
            char text[40];
            // 17 significant digits bring back the same double when compiled: 0.1 is written as
            // 0.10000000000000001.
            std::snprintf(text, sizeof text, "%.17g", value);
            controls += (controls.empty() ? "" : ", ") + std::to_string(index);
            values += (values.empty() ? "" : ", ") + std::string(text);
        }
        source += "const int controls_" + std::to_string(i) + "[] = {" + controls + "};\n";
        source += "const double values_" + std::to_string(i) + "[] = {" + values + "};\n";
    }
    // The rows written below fill these fields by position, so the order of both must change
    // together.
    source += "\nstruct Sound {\n    const char* name;\n    const int* controls;\n    const double* values;\n"
              "    int count;\n};\n\nconst Sound sounds[] = {\n";
    for (size_t i = 0; i < file.presets.size(); ++i) {
        const FactoryPreset& preset = file.presets[i];
        const std::string n = std::to_string(i);
        // Preset names hold no character a C++ string would have to escape.
        source += "    {\"" + preset.name + "\", " +
                  (preset.settings.empty() ? std::string("nullptr, nullptr, 0")
                                           : "controls_" + n + ", values_" + n + ", " +
                                                 std::to_string(preset.settings.size())) +
                  "},\n";
    }
    // The generated functions index the table directly: `sound` must be from 0 to the count less
    // one.
    source += "};\n\n}  // namespace\n\n"
              "int bound_factory_sound_count()\n{\n    return static_cast<int>(sizeof sounds / sizeof sounds[0]);\n}\n\n"
              "const char* bound_factory_sound_name(int sound)\n{\n    return sounds[sound].name;\n}\n\n"
              "int bound_factory_sound_settings(int sound, const int** controls, const double** values)\n{\n"
              "    *controls = sounds[sound].controls;\n    *values = sounds[sound].values;\n"
              "    return sounds[sound].count;\n}\n";
    return source;
}
