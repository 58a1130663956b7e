/*
 * Gives control kinds their words and looks up a factory preset by name, building the error that
 * lists the known names when the lookup fails.
 */
#include "plugin.h"

#include "host_error.h"
#include "text.h"

const char* control_kind_text(ControlKind kind)
{
    switch (kind) {
    case ControlKind::slider: return "slider";
    case ControlKind::button: return "button";
    case ControlKind::check_button: return "check button";
    case ControlKind::switch_: return "switch";
    case ControlKind::list: return "list";
    case ControlKind::meter: return "meter";
    }
    // Reached only by a value outside the enumerators.
    return "slider";
}

size_t factory_preset_position(const std::vector<std::string>& names, const std::string& name,
                               const std::string& plugin)
{
    // The first match wins, so of two names that compare the same the later cannot be reached.
    for (size_t i = 0; i < names.size(); ++i)
        if (same_text(names[i], name)) return i;
    std::string known;
    // The separator goes before each name but the first, while known is still empty.
    for (const std::string& each : names) known += (known.empty() ? "" : ", ") + quoted(each);
    throw usage_error(quoted(plugin) + " has no factory preset " + quoted(name) +
                    (names.empty() ? " (it has none)" : " (it has " + known + ")"));
}
