// The plug-in the command line names: a VST module by its file, an LV2
// plug-in by its URI or name or by its bundle, or the default module.
#pragma once

#include <memory>
#include <string>

#include "plugin.h"

// module_path: a VST module or an LV2 bundle, empty for the default module;
// lv2_plugin: an LV2 plug-in's URI or name, or empty. Loaded for a sample
// rate and a largest block; throws HostError when it cannot be found or
// loaded.
std::unique_ptr<Plugin> open_plugin(const std::string& module_path, const std::string& lv2_plugin, int sample_rate,
                                    int block_size);
