// The plug-in the command line names: a VST module by its file, an LV2
// plug-in by its URI or name or by its bundle, or the default module.
#pragma once

#include <memory>

#include "options.h"
#include "plugin.h"

// Throws HostError when it cannot be found or loaded.
std::unique_ptr<Plugin> open_plugin(const Options& options);
