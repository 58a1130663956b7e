/*
 * Prints a plug-in's description, its parameter table and its presets as aligned text, and
 * separately a table of just its meters. Both tables share one header and one row printer, which
 * ask the plug-in for the current display and normalised value at the moment of printing. A fact
 * the plug-in does not give shows as "?", and one that does not apply to a meter as "-".
 */
#include "listing.h"

#include <string>
#include <vector>

#include "text.h"

namespace {

std::string known(const std::optional<double>& value) { return value ? number_text(*value) : "?"; }

std::string range_text(const ControlDescription& control)
{
    // With one limit known the other still shows, as in "? .. 20"; a single "?" means neither is.
    if (!control.minimum && !control.maximum) return "?";
    return known(control.minimum) + " .. " + known(control.maximum);
}

bool is_meter(const ControlDescription& control) { return control.kind == ControlKind::meter; }

// A meter has no steps and no initial value: nobody but the plug-in sets it.
std::string step_text(const ControlDescription& control)
{
    if (is_meter(control)) return "-";
    if (!control.step) return "?";
    // A step of exactly zero means a continuous control, which is not the same as an unknown step.
    return *control.step == 0.0 ? "any" : number_text(*control.step);
}

std::string initial_text(const ControlDescription& control) { return is_meter(control) ? "-" : known(control.initial); }

void fact(std::FILE* out, const std::string& label, const std::string& value)
{
    // The colon counts towards the 15 columns; a longer label is not cut but pushes its value to
    // the right.
    std::fprintf(out, "%-15s %s\n", (label + ":").c_str(), value.c_str());
}

void print_table_header(std::FILE* out)
{
    std::fprintf(out, "%5s  %-30s %-12s %-6s %-10s  %-18s %-8s %-8s %s\n", "index", "name", "display", "unit",
                 "normalised", "range", "step", "initial", "kind");
}

void print_row(Plugin& plugin, int index, std::FILE* out)
{
    const ControlDescription& control = plugin.control(index);
    // The widths must follow the header's. A normalised value such as 0.500000 takes 8 columns
    // plus 4 spaces, matching the header's 10 plus 2.
    std::fprintf(out, "%5d  %-30s %-12s %-6s %.6f    %-18s %-8s %-8s %s\n", index, control.name.c_str(),
                 plugin.display(index).c_str(), control.unit.c_str(), plugin.normalised(index),
                 range_text(control).c_str(), step_text(control).c_str(), initial_text(control).c_str(),
                 control_kind_text(control.kind));
}

}  // namespace

void print_listing(Plugin& plugin, std::FILE* out)
{
    fact(out, std::string(plugin.format()) == "LV2" ? "plug-in" : "module", plugin.location());
    fact(out, "format", plugin.format());
    fact(out, "name", plugin.name());
    for (const auto& [label, value] : plugin.facts()) fact(out, label, value);
    fact(out, "parameters", std::to_string(plugin.control_count()));
    print_table_header(out);
    for (int i = 0; i < plugin.control_count(); ++i) print_row(plugin, i, out);
    const std::vector<std::string> presets = plugin.factory_presets();
    fact(out, "presets", std::to_string(presets.size()) + (presets.empty() ? "" : " (--preset NAME)"));
    for (const std::string& name : presets) std::fprintf(out, "       %s\n", name.c_str());
}

void print_meter_readings(Plugin& plugin, std::FILE* out)
{
    // Indices are gathered first because the count is printed above the table, and a plug-in
    // without meters prints nothing at all.
    std::vector<int> meters;
    for (int i = 0; i < plugin.control_count(); ++i)
        if (is_meter(plugin.control(i))) meters.push_back(i);
    if (meters.empty()) return;
    fact(out, "meters after the render", std::to_string(meters.size()));
    print_table_header(out);
    for (const int index : meters) print_row(plugin, index, out);
}
