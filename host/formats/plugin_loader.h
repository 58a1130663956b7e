// The plug-in the command line names: a VST module by its file, an LV2
// plug-in by its URI or name or by its bundle, a CLAP plug-in by its id or
// name or by its file, or the default module.
#pragma once

#include <memory>
#include <string>

#include "plugin.h"

struct PluginChoice {
    std::string module_path;  // a VST module, an LV2 bundle or a CLAP file; empty for the default module
    std::string lv2_plugin;   // an LV2 plug-in's URI or name, or empty
    std::string clap_plugin;  // a CLAP plug-in's id or name, or empty
};

// Loaded for a sample rate and a largest block; throws HostError when it
// cannot be found or loaded, with the usage status for a choice that names
// two formats.
std::unique_ptr<Plugin> open_plugin(const PluginChoice& choice, int sample_rate, int block_size);
