// A VST 2.4 module's parameters described as controls. The basic interface
// tells only a name, a unit label, a display text and a value 0 .. 1; the
// rest is what the module answers to effGetParameterProperties or, where it
// does not, what its displays show at the ends of the range and where the
// value it holds first moves from the bottom one. A parameter the module
// says cannot be automated and that no setting moves is a meter.
#pragma once

#include <string>
#include <vector>

#include "plugin.h"
#include "plugin_module.h"

// Moves every parameter of module, which must be a fresh instance not used
// for anything else: its initial values are read first, and it is left with
// the others.
std::vector<ControlDescription> probe_controls(PluginModule& module);

// The descriptions as text and back, to hand them over from the process
// that probed them.
std::string controls_to_text(const std::vector<ControlDescription>& controls);
std::vector<ControlDescription> controls_from_text(const std::string& text);
