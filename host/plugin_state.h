// Moving a module's state in and out of program presets, and its parameters
// set from the command line.
#pragma once

#include <string>

#include "options.h"
#include "plugin_module.h"
#include "preset_file.h"

// The current program: the chunk when the module keeps its programs as
// chunks, else every parameter.
ProgramPreset capture_preset(PluginModule& module);

// Refuses, with a HostError, a preset of another plug-in or one that does
// not fit this module; otherwise loads it.
void apply_preset(PluginModule& module, const ProgramPreset& preset, const std::string& path);

// The parameter a setting names: an exact name, a name that differs only in
// case, or an index. Throws HostError when there is none.
int find_parameter(PluginModule& module, const std::string& parameter);

// Sets it; throws HostError when the module does not take the value.
// Returns a note for the user when the module holds another value than
// asked (out of range or on a grid), else the empty text.
std::string apply_setting(PluginModule& module, int index, const ParameterSetting& setting);
