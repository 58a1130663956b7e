// The plug-in's description as hosts show it, from its generator.
#include <string>
#include <vector>

#include "instrument.h"

namespace {

// "a", "a" and "b", "a", "b" and "c"
std::string listed(const std::vector<std::string>& items)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

std::string plural(int count, const char* thing) { return std::to_string(count) + " " + thing + (count == 1 ? "" : "s"); }

// What the plug-in is, from its shape.
std::string shape_sentence(const Instrument& instrument)
{
    const std::string outputs = plural(instrument.num_outputs(), "audio output");
    if (instrument.is_effect())
        return "An effect with " + plural(instrument.num_inputs(), "audio input") + " and " + outputs + ".";
    if (instrument.has_voices()) {
        const auto voices = static_cast<int>(instrument.parameter(instrument.control_parameter_count()).max);
        return "An instrument of up to " + plural(voices, "voice") + " played by MIDI notes, with " + outputs + ".";
    }
    // Without voices, the controls a note would drive are plain controls.
    std::vector<std::string> players;
    for (int p = 0; p < instrument.control_parameter_count(); ++p) {
        const std::string& name = instrument.parameter(p).name;
        if (name == "gate" || name == "freq") players.push_back("\"" + name + "\"");
    }
    const std::string by = players.empty() ? "its controls" : "its " + listed(players) + " controls";
    return "An instrument played by " + by + " rather than by MIDI notes, with " + outputs + ".";
}

}  // namespace

std::string Instrument::description() const
{
    const std::string described = product();
    std::string comment = described.empty() ? shape_sentence(*this) : described;
    for (int p = 0; p < control_parameter_count(); ++p) {
        const ParameterInfo& info = parameter(p);
        if (info.midi_controller < 0) continue;
        // Each controller in a sentence of its own, after the author's text too.
        if (!comment.empty() && std::string(".!?").find(comment.back()) == std::string::npos) comment += ".";
        comment += " MIDI controller " + std::to_string(info.midi_controller) + " moves \"" + info.name + "\".";
    }
    return comment;
}
