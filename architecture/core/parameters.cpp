// The parameter list and its conversions: control values in their own units
// (quantised to their steps), "polyphony" as a voice count and "tuning" as a
// tuning number.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "atomic_cell.h"
#include "engine.h"
#include "fatal_check.h"
#include "host_text.h"
#include "instrument.h"
#include "parameter_mapping.h"
#include "parameter_symbols.h"

namespace {

ControlRange range_of(const ui_elem_record_t& e) { return ControlRange{e.min, e.max, e.step}; }

// Every other element type counts as a slider, outputs included; the separate output flag tells
// those apart.
ParameterKind kind_of(ui_elem_type_t kind)
{
    if (kind == ui_button) return ParameterKind::button;
    if (kind == ui_check_button) return ParameterKind::check_button;
    return ParameterKind::slider;
}

}  // namespace

// The range runs from 0 to the number of tuning files in whole steps, so 3 files give the values 0
// to 3, with 0 for equal temperament.
ParameterInfo Instrument::tuning_parameter(float tunings)
{
    ParameterInfo tuning{"tuning", "", "tuning", 0.0f, tunings, 1.0f, 0.0f, ParameterKind::list, false};
    tuning.scale_points = {{0.0f, "equal temperament"}};
    tuning.played = true;
    return tuning;
}

// The index order is fixed: controls from 0, polyphony at control_count, tuning right after it.
// The list builder must append in this order, since the other methods find a parameter by its
// index alone.
bool Instrument::is_polyphony(int index) const { return index == control_count && has_voices(); }

bool Instrument::is_tuning(int index) const
{
    return index == control_count + 1 && has_voices() && VSTPlugin::tuning_count() > 0;
}

// Symbols are assigned last, because each one depends on all the names in the list.
void Instrument::build_parameter_list()
{
    for (int p = 0; p < control_count; ++p) {
        const ui_elem_record_t& e = engine->port_element(p);
        const char* unit = engine->port_unit(p);
        parameters.push_back(ParameterInfo{engine->port_name(p), unit ? unit : "", "", e.min, e.max, e.step,
                                           e.init, kind_of(e.kind), is_output_control(e.kind)});
    }
    // The controls a note would drive, when there are no voices to drive them.
    for (int p = 0; p < control_count; ++p)
        parameters[static_cast<size_t>(p)].played = is_voice_control_label(engine->port_element(p).label);
    // The port doubles as the index into the list, which holds nothing but the controls at this
    // point.
    for (const auto& [controller, port] : engine->mapped_controllers())
        parameters[static_cast<size_t>(port)].midi_controller = controller;
    if (has_voices()) {
        const auto voices = static_cast<float>(voice_capacity());
        // Starts at half the voices, rounded down but at least 1: a capacity of 7 gives 3, a
        // capacity of 1 gives 1.
        ParameterInfo polyphony{"polyphony", "", "", 1.0f, voices, 1.0f, static_cast<float>(std::max(voice_capacity() / 2, 1)),
                                ParameterKind::integer, false};
        polyphony.releases_notes = true;
        polyphony.played = true;
        parameters.push_back(polyphony);
        if (is_tuning(control_count + 1))
            parameters.push_back(tuning_parameter(static_cast<float>(VSTPlugin::tuning_count())));
    }
    // "polyphony" and "tuning" keep their symbols whatever the controls are
    // called; a control's declared symbol is its own.
    std::vector<std::string> names, declared;
    for (int i = 0; i < parameter_count(); ++i) {
        names.push_back(parameters[static_cast<size_t>(i)].name);
        const char* symbol = is_control(i) ? engine->port_symbol(i) : nullptr;
        // An empty entry asks for a symbol made from the name; polyphony and tuning declare their
        // own names.
        declared.push_back(is_control(i) ? (symbol ? symbol : "") : parameters[static_cast<size_t>(i)].name);
    }
    // With voices the formats have a "tuning" even without tuning files.
    if (has_voices() && !is_tuning(control_count + 1)) {
        // Reserves the symbol without adding a parameter, so a control called "Tuning" becomes
        // "tuning_2" now and keeps that symbol once tuning files appear. The lists are then one
        // longer than the parameters, and the extra symbol is dropped below.
        names.push_back("tuning");
        declared.push_back("tuning");
    }
    const std::vector<std::string> symbols = parameter_symbols(names, declared);
    for (size_t i = 0; i < parameters.size(); ++i) parameters[i].symbol = symbols[i];
}

// An exact symbol or name wins and gives one index, the first in the list. Failing that, every
// parameter whose name ends in the text after a group separator is returned: "Cutoff" finds both
// "Filter 1 / Cutoff" and "Filter 2 / Cutoff". The result is empty when nothing matches.
std::vector<int> Instrument::parameters_named(const std::string& text) const
{
    for (int i = 0; i < parameter_count(); ++i)
        if (parameters[static_cast<size_t>(i)].symbol == text || parameters[static_cast<size_t>(i)].name == text)
            return {i};
    std::vector<int> found;
    const std::string after_group = " / " + text;
    for (int i = 0; i < parameter_count(); ++i) {
        const std::string& name = parameters[static_cast<size_t>(i)].name;
        if (name.size() > after_group.size() &&
            name.compare(name.size() - after_group.size(), after_group.size(), after_group) == 0)
            found.push_back(i);
    }
    return found;
}

float Instrument::value(int index) const
{
    if (is_control(index)) return engine->port_value(index);
    // This is the requested count, which can differ from the voices in effect until a block
    // applies it.
    if (is_polyphony(index)) return static_cast<float>(engine->requested_polyphony());
    if (is_tuning(index)) return static_cast<float>(engine->selected_tuning());
    return 0.0f;
}

float Instrument::normalised(int index) const
{
    if (is_control(index))
        return normalised_from_control_value(range_of(engine->port_element(index)),
                                             engine->port_value(index));
    // Divides by the capacity instead of mapping from the minimum of 1, so with 8 voices, 4 reads
    // as 0.5 and the lowest setting as 0.125, not 0. The setter multiplies by the same capacity,
    // and the two must change together.
    if (is_polyphony(index))
        return static_cast<float>(engine->requested_polyphony()) / static_cast<float>(voice_capacity());
    // The divisor is not 0 here, as the index counts as tuning only when there are tuning files.
    if (is_tuning(index))
        return static_cast<float>(engine->selected_tuning()) /
               static_cast<float>(VSTPlugin::tuning_count());
    return 0.0f;
}

void Instrument::set_normalised(int index, float x)
{
    // Never let NaN or infinity reach the generator; an output is only read.
    // The value read back for a stored one need not lead back to it (an
    // initial value off the control's steps, a step that is no exact float).
    if (!std::isfinite(x) || is_output(index) || x == normalised(index)) return;
    if (is_control(index)) {
        const float v = control_value_from_normalised(range_of(engine->port_element(index)), x);
        if (std::isfinite(v)) engine->set_port_value(index, v);
    } else if (is_polyphony(index)) {
        // Rounding undoes the division in normalised() even if the float product falls just short
        // of a whole number. With 8 voices, 0.3 gives 2.4 and so 2 voices, while 0 gives 0, which
        // is raised to 1.
        const int voices = round_half_away(static_cast<float>(voice_capacity()) * x);
        engine->request_polyphony(std::max(voices, 1));
    } else if (is_tuning(index)) {
        engine->select_tuning(round_half_away(static_cast<float>(VSTPlugin::tuning_count()) * x));
    }
}

// Null text changes nothing and still counts as success. False means an output, a control text
// without a finite value, or an index that has no parameter.
bool Instrument::set_from_text(int index, const char* text)
{
    if (!text) return true;
    if (is_output(index)) return false;
    if (is_control(index)) {
        float v;
        if (!control_value_from_text(range_of(engine->port_element(index)), text, &v)) return false;
        engine->set_port_value(index, v);
        return true;
    }
    if (is_polyphony(index)) {
        // With 16 voices, "0" requests 1 and "99" requests 16.
        engine->request_polyphony(std::clamp(text_to_int(text), 1, voice_capacity()));
        return true;
    }
    if (is_tuning(index)) {
        engine->select_tuning(text_to_int(text));
        return true;
    }
    return false;
}

bool Instrument::set_value(int index, double value)
{
    if (is_output(index)) return false;
    if (is_control(index)) {
        float v;
        if (!control_value_from_typed(range_of(engine->port_element(index)), value, &v)) return false;
        engine->set_port_value(index, v);
        return true;
    }
    // Must come before the conversion to an integer, which has no meaningful result for NaN or
    // infinity. Controls have returned by now, their conversion doing its own check.
    if (!std::isfinite(value)) return false;
    // The fraction is cut off, not rounded as for a normalised value: 3.9 asks for 3 voices.
    const int whole = truncate_to_int(value);
    if (is_polyphony(index)) {
        engine->request_polyphony(std::clamp(whole, 1, voice_capacity()));
        return true;
    }
    if (is_tuning(index)) {
        engine->select_tuning(whole);
        return true;
    }
    return false;
}

void Instrument::display(int index, char* text, size_t size) const
{
    display_value(index, value(index), text, size);
}

// Formats a given value, which need not be the current one, and leaves the engine as it is. The
// text is emptied first, so a value that is not finite or an index without a parameter gives an
// empty string.
void Instrument::display_value(int index, double x, char* text, size_t size) const
{
    if (size == 0) return;
    text[0] = '\0';
    if (!std::isfinite(x)) return;
    if (is_control(index)) {
        // Narrowed to float first, so the text shows the precision a control can hold; five
        // significant digits turn 0.123456 into "0.12346".
        std::snprintf(text, size, "%0.5g", static_cast<double>(static_cast<float>(x)));
        return;
    }
    const int whole = truncate_to_int(x);
    if (is_polyphony(index)) {
        std::snprintf(text, size, "%d voices", whole);
    } else if (is_tuning(index)) {
        // The number picks a file name, so it is held to the existing files: with 3 of them, 7
        // shows as 3 with the third name, and anything below 1 as "0 default".
        const int t = std::clamp(whole, 0, VSTPlugin::tuning_count());
        std::snprintf(text, size, "%d %s", t, t > 0 ? VSTPlugin::tuning_file_name(t) : "default");
    }
}

// Converts text as the setter does but hands the number back and leaves the engine unchanged. Null
// text is a failure here, and on any failure the caller's value is not written.
bool Instrument::value_from_text(int index, const char* text, double* x) const
{
    if (!text || !x || is_output(index)) return false;
    if (is_control(index)) {
        float v;
        if (!control_value_from_text(range_of(engine->port_element(index)), text, &v)) return false;
        *x = v;
        return true;
    }
    if (is_polyphony(index)) {
        *x = std::clamp(text_to_int(text), 1, voice_capacity());
        return true;
    }
    if (is_tuning(index)) {
        *x = std::clamp(text_to_int(text), 0, VSTPlugin::tuning_count());
        return true;
    }
    return false;
}
