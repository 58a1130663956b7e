// One CLAP parameter per instrument parameter, in the instrument's order,
// with plain values in the parameter's own range.
#include <cmath>

#include "clap_extensions.h"
#include "clap_instance.h"
#include "host_text.h"

namespace {

clap_param_info_flags flags_of(const ParameterInfo& info)
{
    // Meters are written by the generator and only read by a host.
    if (info.output) return CLAP_PARAM_IS_READONLY;
    clap_param_info_flags flags = CLAP_PARAM_IS_AUTOMATABLE;
    // A stepped CLAP parameter takes whole numbers only (hosts truncate
    // its values): a control in whole steps from a whole minimum, a button,
    // a voice count, a list.
    const bool whole_steps = info.step >= 1.0f && std::floor(info.step) == info.step && std::floor(info.min) == info.min;
    if (whole_steps || info.kind != ParameterKind::slider) flags |= CLAP_PARAM_IS_STEPPED;
    if (info.kind == ParameterKind::list) flags |= CLAP_PARAM_IS_ENUM;
    return flags;
}

// The parameter of an id, -1 for none.
int index_of(const clap_plugin_t* plugin, clap_id id) { return ClapInstance::of(plugin).ids.index_of(id); }

// [main-thread]
uint32_t count(const clap_plugin_t* plugin)
{
    return static_cast<uint32_t>(ClapInstance::of(plugin).instrument.parameter_count());
}

// [main-thread] false for an index out of range
bool get_info(const clap_plugin_t* plugin, uint32_t index, clap_param_info_t* info)
{
    const ClapInstance& instance = ClapInstance::of(plugin);
    const auto p = static_cast<int>(index);
    if (index > INT32_MAX || !instance.instrument.is_parameter(p) || !info) return false;
    const ParameterInfo& parameter = instance.instrument.parameter(p);
    *info = clap_param_info_t{};
    info->id = instance.ids.id(p);
    info->flags = flags_of(parameter);
    info->cookie = nullptr;
    copy_text(info->name, parameter.name.c_str(), CLAP_NAME_SIZE - 1);
    info->module[0] = '\0';
    info->min_value = parameter.min;
    info->max_value = parameter.max;
    info->default_value = parameter.init;
    return true;
}

// [main-thread] false for an unknown id
bool get_value(const clap_plugin_t* plugin, clap_id id, double* value)
{
    const int p = index_of(plugin, id);
    if (p < 0 || !value) return false;
    *value = ClapInstance::of(plugin).instrument.value(p);
    return true;
}

// [main-thread] false for an unknown id
bool value_to_text(const clap_plugin_t* plugin, clap_id id, double value, char* text, uint32_t capacity)
{
    const int p = index_of(plugin, id);
    if (p < 0 || !text || capacity == 0 || !std::isfinite(value)) return false;
    ClapInstance::of(plugin).instrument.display_value(p, value, text, capacity);
    return true;
}

// [main-thread] false for an unknown id or text that is no value
bool text_to_value(const clap_plugin_t* plugin, clap_id id, const char* text, double* value)
{
    const int p = index_of(plugin, id);
    return p >= 0 && ClapInstance::of(plugin).instrument.value_from_text(p, text, value);
}

// [any-thread] never while processing: the audio thread while active, else the main thread
void flush(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out)
{
    ClapInstance::of(plugin).flush(in, out);
}

}  // namespace

const clap_plugin_params_t* clap_params_extension()
{
    static const clap_plugin_params_t extension = {count, get_info, get_value, value_to_text, text_to_value, flush};
    return &extension;
}
