// A CLAP plug-in's factory sounds. The kit gives a CLAP file no presets of
// its own: the same sounds are the presets of the LV2 bundle of the same
// name (beside it, or in the LV2 folders), whose values are in the
// controls' own units, as CLAP parameters take them, and whose ports are
// named as its parameters are.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ClapFactoryPreset {
    std::string name;
    // Each control the sound sets, by its name, with its value.
    std::vector<std::pair<std::string, double>> values;
};

// By name, from the first bundle of lv2_bundles_of() whose plug-in is the
// one named plugin_name and has presets; none when there is no such bundle.
std::vector<ClapFactoryPreset> find_clap_factory_presets(const std::string& clap_path,
                                                         const std::string& plugin_name);
