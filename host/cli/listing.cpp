#include "listing.h"

#include <string>

#include "text.h"

namespace {

std::string known(const std::optional<double>& value) { return value ? number_text(*value) : "?"; }

std::string range_text(const ControlDescription& control)
{
    if (!control.minimum && !control.maximum) return "?";
    return known(control.minimum) + " .. " + known(control.maximum);
}

std::string step_text(const ControlDescription& control)
{
    if (!control.step) return "?";
    return *control.step == 0.0 ? "any" : number_text(*control.step);
}

void fact(std::FILE* out, const std::string& label, const std::string& value)
{
    std::fprintf(out, "%-16s%s\n", (label + ":").c_str(), value.c_str());
}

}  // namespace

void print_listing(Plugin& plugin, std::FILE* out)
{
    fact(out, std::string(plugin.format()) == "LV2" ? "plug-in" : "module", plugin.location());
    fact(out, "format", plugin.format());
    fact(out, "name", plugin.name());
    for (const auto& [label, value] : plugin.facts()) fact(out, label, value);
    fact(out, "parameters", std::to_string(plugin.control_count()));
    std::fprintf(out, "%5s  %-30s %-12s %-6s %-10s  %-18s %-8s %-8s %s\n", "index", "name", "display", "unit",
                 "normalised", "range", "step", "initial", "kind");
    for (int i = 0; i < plugin.control_count(); ++i) {
        const ControlDescription& control = plugin.control(i);
        std::fprintf(out, "%5d  %-30s %-12s %-6s %.6f    %-18s %-8s %-8s %s\n", i, control.name.c_str(),
                     plugin.display(i).c_str(), control.unit.c_str(), plugin.normalised(i),
                     range_text(control).c_str(), step_text(control).c_str(), known(control.initial).c_str(),
                     control_kind_text(control.kind));
    }
    const std::vector<std::string> presets = plugin.factory_presets();
    fact(out, "presets", std::to_string(presets.size()) + (presets.empty() ? "" : " (--preset NAME)"));
    for (const std::string& name : presets) std::fprintf(out, "       %s\n", name.c_str());
}
