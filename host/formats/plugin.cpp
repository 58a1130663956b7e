#include "plugin.h"

const char* control_kind_text(ControlKind kind)
{
    switch (kind) {
    case ControlKind::slider: return "slider";
    case ControlKind::button: return "button";
    case ControlKind::check_button: return "check button";
    case ControlKind::switch_: return "switch";
    case ControlKind::list: return "list";
    }
    return "slider";
}
