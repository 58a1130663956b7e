// A VST module's factory presets: program files NAME.fxp (spaces in the
// name written as '_') in the module's preset folders.
#pragma once

#include <string>
#include <vector>

struct VstFactoryPreset {
    std::string name;
    std::string path;
};

// By name; a name in two folders is the first folder's (vst_preset_folders).
std::vector<VstFactoryPreset> find_vst_factory_presets(const std::string& module_path);
