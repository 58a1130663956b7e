// Parameters named on the command line or in an automation file, and their
// values set through the plug-in.
#pragma once

#include <string>

#include "plugin.h"
#include "setting.h"

// The control a setting names: an exact name or symbol, one that differs
// only in case, or an index. Throws a usage HostError when there is none,
// the name is ambiguous or the control is a meter, which only the plug-in
// writes.
int find_control(Plugin& plugin, const std::string& parameter);

// Sets it; throws HostError when the plug-in does not take the value.
// Returns a note for the user when the plug-in holds another value than
// asked (out of range or between steps), else the empty text.
std::string apply_setting(Plugin& plugin, int index, const ParameterSetting& setting);
