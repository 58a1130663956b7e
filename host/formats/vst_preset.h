// Moving a VST 2.4 module's state in and out of program presets.
#pragma once

#include <string>

#include "plugin_module.h"
#include "preset_file.h"

// The current program: the chunk when the module keeps its programs as
// chunks, else every parameter.
ProgramPreset capture_preset(PluginModule& module);

// Refuses, with a HostError, a preset of another plug-in or one that does
// not fit this module; otherwise loads it.
void apply_preset(PluginModule& module, const ProgramPreset& preset, const std::string& path);
