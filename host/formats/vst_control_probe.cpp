#include "vst_control_probe.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "text.h"

namespace {

// VstParameterProperties flags.
constexpr VstInt32 is_switch = 1 << 0;
constexpr VstInt32 uses_integer_min_max = 1 << 1;
constexpr VstInt32 uses_float_step = 1 << 2;
constexpr VstInt32 uses_integer_step = 1 << 3;

// Bisection steps for the first move: finds a step down to 2^-30 of the range.
constexpr int bisections = 30;
// Below this share of the range the module keeps any value: no steps.
constexpr double continuous_below = 1e-6;

float held_after(PluginModule& module, int index, float normalised)
{
    module.set_parameter(index, normalised);
    return module.parameter(index);
}

// The smallest value 0 .. 1 at which the value held leaves the one held at 0;
// nothing when it never does.
std::optional<float> first_move(PluginModule& module, int index)
{
    const float bottom = held_after(module, index, 0.0f);
    if (held_after(module, index, 1.0f) == bottom) return std::nullopt;
    float low = 0.0f, high = 1.0f;
    for (int i = 0; i < bisections; ++i) {
        const float middle = 0.5f * (low + high);
        (held_after(module, index, middle) != bottom ? high : low) = middle;
    }
    return high;
}

std::optional<double> number_shown(PluginModule& module, int index, float normalised)
{
    module.set_parameter(index, normalised);
    return leading_number(module.parameter_display(index));
}

// A meter: the module tells hosts not to automate it, and setting it moves
// nothing.
bool is_meter(PluginModule& module, int index)
{
    if (module.can_be_automated(index)) return false;
    const float held = module.parameter(index);
    return held_after(module, index, 0.0f) == held && held_after(module, index, 1.0f) == held;
}

void take_integer_range(const VstParameterProperties& properties, ControlDescription& control)
{
    if (!(properties.flags & uses_integer_min_max)) return;
    control.minimum = properties.minInteger;
    control.maximum = properties.maxInteger;
}

ControlDescription probe_one(PluginModule& module, int index)
{
    ControlDescription control;
    control.name = module.parameter_name(index);
    control.unit = module.parameter_label(index);
    control.initial = leading_number(module.parameter_display(index));

    VstParameterProperties properties{};
    const bool has_properties = module.parameter_properties(index, properties);
    if (is_meter(module, index)) {
        // Its range only as effGetParameterProperties tells it: the basic
        // interface shows a meter's current value alone, and no host call
        // moves it to the ends of 0 .. 1 to read their displays. A meter has
        // neither steps nor an initial value a host could set.
        control.kind = ControlKind::meter;
        control.initial.reset();
        if (has_properties) take_integer_range(properties, control);
        return control;
    }

    control.minimum = number_shown(module, index, 0.0f);
    control.maximum = number_shown(module, index, 1.0f);
    const float bottom = held_after(module, index, 0.0f);
    if (const std::optional<float> move = first_move(module, index)) {
        if (*move < continuous_below) {
            control.step = 0.0;
        } else {
            const std::optional<double> above = number_shown(module, index, *move);
            const float held = module.parameter(index);
            if (above && control.minimum)
                control.step = *above - *control.minimum;
            else if (control.minimum && control.maximum)
                control.step = static_cast<double>(held - bottom) * (*control.maximum - *control.minimum);
            // Two values and nothing between: 0 .. 1, off and on.
            if (held - bottom >= 0.5f) control.kind = ControlKind::switch_;
        }
    }

    if (has_properties) {
        if (properties.flags & is_switch) control.kind = ControlKind::switch_;
        take_integer_range(properties, control);
        if (properties.flags & uses_integer_step) control.step = properties.stepInteger;
        if ((properties.flags & uses_float_step) && control.minimum && control.maximum)
            control.step = static_cast<double>(properties.stepFloat) * (*control.maximum - *control.minimum);
    }
    return control;
}

nlohmann::json optional_number(const std::optional<double>& value)
{
    return value && std::isfinite(*value) ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

std::optional<double> number_from(const nlohmann::json& value)
{
    return value.is_number() ? std::optional<double>(value.get<double>()) : std::nullopt;
}

}  // namespace

std::vector<ControlDescription> probe_controls(PluginModule& module)
{
    std::vector<float> initial;
    for (int i = 0; i < module.parameter_count(); ++i) initial.push_back(module.parameter(i));
    std::vector<ControlDescription> controls;
    for (int i = 0; i < module.parameter_count(); ++i) {
        controls.push_back(probe_one(module, i));
        module.set_parameter(i, initial[static_cast<size_t>(i)]);
    }
    return controls;
}

std::string controls_to_text(const std::vector<ControlDescription>& controls)
{
    nlohmann::json list = nlohmann::json::array();
    for (const ControlDescription& c : controls)
        list.push_back({{"name", c.name},
                        {"unit", c.unit},
                        {"minimum", optional_number(c.minimum)},
                        {"maximum", optional_number(c.maximum)},
                        {"step", optional_number(c.step)},
                        {"initial", optional_number(c.initial)},
                        {"kind", static_cast<int>(c.kind)}});
    // Names come from the module; keep invalid UTF-8 rather than throw.
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<ControlDescription> controls_from_text(const std::string& text)
{
    std::vector<ControlDescription> controls;
    for (const nlohmann::json& entry : nlohmann::json::parse(text)) {
        ControlDescription c;
        c.name = entry.at("name").get<std::string>();
        c.unit = entry.at("unit").get<std::string>();
        c.minimum = number_from(entry.at("minimum"));
        c.maximum = number_from(entry.at("maximum"));
        c.step = number_from(entry.at("step"));
        c.initial = number_from(entry.at("initial"));
        c.kind = static_cast<ControlKind>(entry.at("kind").get<int>());
        controls.push_back(std::move(c));
    }
    return controls;
}
