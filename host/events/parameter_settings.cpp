/*
 * Finds the control a user's text means and applies a value to it. find_control tries ever looser
 * readings of a name, then a number, and stops at the first that matches; a match passes through
 * settable, so a meter is refused however it was named. The index it answers is what apply_setting
 * expects, and text that fits no control or several ends as a usage error.
 */
#include "parameter_settings.h"

#include <vector>

#include "host_error.h"
#include "text.h"

namespace {

// The one control whose name or symbol matches, or -1; throws when two do.
int matching(Plugin& plugin, const std::string& parameter, bool (*equal)(const std::string&, const std::string&))
{
    int found = -1;
    for (int i = 0; i < plugin.control_count(); ++i) {
        const ControlDescription& control = plugin.control(i);
        // An empty symbol is skipped, or an empty parameter would match a control that has none.
        if (!equal(control.name, parameter) && !(!control.symbol.empty() && equal(control.symbol, parameter))) continue;
        if (found >= 0 && found != i)
            throw usage_error("parameter name " + quoted(parameter) + " is ambiguous: it matches " +
                              quoted(plugin.control(found).name) + " and " + quoted(control.name));
        found = i;
    }
    return found;
}

bool exactly(const std::string& a, const std::string& b) { return a == b; }

// The one control whose name ends in the text after a group ("Level" for
// "Osc 2 / Level"), case aside, or -1; throws, naming them all, when
// several do.
int matching_label(Plugin& plugin, const std::string& label)
{
    std::vector<int> found;
    for (int i = 0; i < plugin.control_count(); ++i) {
        const std::string& name = plugin.control(i).name;
        const size_t after = name.rfind(" / ");
        // rfind takes the last separator, and 3 is its length: in "Osc 2 / Level" it sits at 5 and
        // the label starts at 8.
        if (after != std::string::npos && same_text(name.substr(after + 3), label)) found.push_back(i);
    }
    if (found.size() <= 1) return found.empty() ? -1 : found.front();
    std::string candidates;
    for (size_t k = 0; k < found.size(); ++k)
        candidates += (k == 0 ? "" : k + 1 == found.size() ? " and " : ", ") + quoted(plugin.control(found[k]).name);
    throw usage_error("parameter name " + quoted(label) + " is ambiguous: it matches " + candidates);
}

int settable(Plugin& plugin, int index)
{
    const ControlDescription& control = plugin.control(index);
    if (control.kind == ControlKind::meter) throw usage_error(quoted(control.name) + " is a meter: the plug-in writes it");
    return index;
}

}  // namespace

// Names win over numbers, so a control called "3" is found before index 3 is considered. An
// ambiguous match at one stage throws, and the later stages are not tried.
int find_control(Plugin& plugin, const std::string& parameter)
{
    if (const int exact = matching(plugin, parameter, exactly); exact >= 0) return settable(plugin, exact);
    if (const int loose = matching(plugin, parameter, same_text); loose >= 0) return settable(plugin, loose);
    if (const int label = matching_label(plugin, parameter); label >= 0) return settable(plugin, label);

    const int count = plugin.control_count();
    if (const auto index = parse_integer(parameter)) {
        // The range is checked while the index is still a long long, so the cast to int cannot
        // lose anything.
        if (*index >= 0 && *index < count) return settable(plugin, static_cast<int>(*index));
        throw usage_error("no parameter " + parameter + ": the " + (plugin.format() == std::string("LV2") ? "plug-in" : "module") +
                          " has " + std::to_string(count) +
                          (count > 0 ? " (0 to " + std::to_string(count - 1) + ")" : std::string()));
    }
    throw usage_error("unknown parameter " + quoted(parameter) + " (orvek-render --list shows the names)");
}

std::string apply_setting(Plugin& plugin, int index, const ParameterSetting& setting)
{
    if (setting.normalised) {
        plugin.set_normalised(index, setting.normalised_value);
        return "";
    }
    // A text from set_text is the value held in place of the one asked for; it becomes a note for
    // the caller, and an empty string means there is nothing to tell.
    if (const std::optional<std::string> held = plugin.set_text(index, setting.value))
        return quoted(plugin.control(index).name) + " = " + setting.value + " is held as " + *held +
               " (the nearest value the parameter takes)";
    return "";
}
