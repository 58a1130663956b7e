/*
 * Captures a module's current program as a ProgramPreset, loads one back, and finds and sets
 * single parameters from command-line text. The two preset functions follow the same split: a
 * module with chunks keeps its state as opaque bytes, any other as a list of normalised values. A
 * setting takes two steps, find_parameter for the index and then apply_setting. Failures are
 * thrown as HostError.
 */
#include "plugin_state.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "host_error.h"
#include "text.h"

namespace {

std::string id_text(std::int32_t id)
{
    char text[48];
    const std::string letters = fourcc_text(id);
    if (letters.empty())
        std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(id));
    else
        std::snprintf(text, sizeof text, "0x%08x '%s'", static_cast<unsigned>(id), letters.c_str());
    return text;
}

std::string bytes_text(size_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// How far a display may stray from the number asked before the user hears of
// it: beyond the display's own rounding to five significant digits.
bool differs_noticeably(double asked, double held)
{
    // The allowance is 0.001 for numbers up to 1 and a thousandth of the number above that: for
    // 440 it is 0.44, so 440.3 passes and 441 is reported.
    return std::fabs(asked - held) > 1e-3 * std::fmax(1.0, std::fabs(asked));
}

}  // namespace

ProgramPreset capture_preset(PluginModule& module)
{
    const AEffect& effect = module.descriptor();
    ProgramPreset preset;
    preset.plugin_id = effect.uniqueID;
    preset.plugin_version = effect.version;
    preset.parameter_count = effect.numParams;
    preset.name = module.program_name();
    preset.opaque_chunk = module.has_chunks();
    // Only one of chunk and parameters is filled; the parameter count is recorded either way.
    if (preset.opaque_chunk) {
        preset.chunk = module.chunk();
    } else {
        for (int i = 0; i < effect.numParams; ++i) preset.parameters.push_back(module.parameter(i));
    }
    return preset;
}

// The checks for a preset's form all run before the first change, so a refused preset leaves the
// module's parameters as they were. The plug-in version is not compared: a preset from another
// version loads if its state fits.
void apply_preset(PluginModule& module, const ProgramPreset& preset, const std::string& path)
{
    const auto fail = [&](const std::string& reason) -> HostError {
        return HostError("cannot load preset " + quoted(path) + ": " + reason);
    };
    const AEffect& effect = module.descriptor();
    if (preset.plugin_id != effect.uniqueID)
        throw fail("it is for another plug-in (id " + id_text(preset.plugin_id) + "), this module is " +
                   id_text(effect.uniqueID));

    if (preset.opaque_chunk) {
        if (!module.has_chunks()) throw fail("it holds a chunk, and this module does not keep its state as one");
        // The module's present chunk serves as the measure, so a preset fits only if its chunk has
        // exactly the same size.
        const size_t expected = module.chunk().size();
        if (preset.chunk.size() != expected)
            throw fail("its state is " + bytes_text(preset.chunk.size()) + ", this module's state is " +
                       bytes_text(expected));
        module.set_chunk(preset.chunk);
        return;
    }

    if (preset.parameter_count != effect.numParams)
        throw fail("it holds " + std::to_string(preset.parameter_count) + " parameters, this module has " +
                   std::to_string(effect.numParams));
    for (size_t i = 0; i < preset.parameters.size(); ++i) {
        const float value = preset.parameters[i];
        // Written as a negated test so that NaN, for which both comparisons are false, is refused
        // too.
        if (!(value >= 0.0f && value <= 1.0f))
            throw fail("parameter " + std::to_string(i) + " holds " + std::to_string(value) +
                       ", outside the normalised range 0 .. 1");
    }
    for (size_t i = 0; i < preset.parameters.size(); ++i)
        module.set_parameter(static_cast<int>(i), preset.parameters[i]);
}

int find_parameter(PluginModule& module, const std::string& parameter)
{
    const int count = module.parameter_count();
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(module.parameter_name(i));

    // An exact match comes first: with parameters Gain and gain, the text gain is taken here,
    // while GAIN matches both below and is ambiguous.
    for (int i = 0; i < count; ++i)
        if (names[static_cast<size_t>(i)] == parameter) return i;

    int found = -1;
    for (int i = 0; i < count; ++i) {
        if (!same_text(names[static_cast<size_t>(i)], parameter)) continue;
        if (found >= 0)
            throw HostError("parameter name " + quoted(parameter) + " is ambiguous: it matches " +
                            quoted(names[static_cast<size_t>(found)]) + " and " +
                            quoted(names[static_cast<size_t>(i)]));
        found = i;
    }
    if (found >= 0) return found;

    // Names go ahead of indexes, so a parameter called 3 is found before index 3. With 12
    // parameters, 12 itself is refused and the range shown is 0 to 11.
    if (const auto index = parse_integer(parameter)) {
        if (*index >= 0 && *index < count) return static_cast<int>(*index);
        throw HostError("no parameter " + parameter + ": the module has " + std::to_string(count) +
                        (count > 0 ? " (0 to " + std::to_string(count - 1) + ")" : std::string()));
    }
    throw HostError("unknown parameter " + quoted(parameter) + " (orvek-render --list shows the names)");
}

std::string apply_setting(PluginModule& module, int index, const ParameterSetting& setting)
{
    const std::string name = module.parameter_name(index);
    // A normalised value goes straight to the module, with no reading back and no note.
    if (setting.normalised) {
        module.set_parameter(index, setting.normalised_value);
        return "";
    }
    if (!module.set_parameter_text(index, setting.value))
        throw HostError("parameter " + quoted(name) + " does not accept " + quoted(setting.value));

    // Read back after setting, because the module may accept the text yet clamp or round the
    // value.
    const std::string display = module.parameter_display(index);
    const auto asked = parse_number(setting.value);
    const auto held = parse_number(display);
    if (!asked) {
        // Text that is not a number is only taken when the module shows it
        // back; a module that reads it as some number has not understood it.
        if (!same_text(display, setting.value))
            throw HostError("parameter " + quoted(name) + " does not accept " + quoted(setting.value) +
                            (held ? ": it is not a number (the module read it as " + display + ")"
                                  : std::string(": the module shows ") + quoted(display)));
        return "";
    }
    // A display that is not a number cannot be compared, so it brings no note.
    if (held && differs_noticeably(*asked, *held))
        return quoted(name) + " = " + setting.value + " is held as " + display +
               " (the nearest value the parameter takes)";
    return "";
}
