#pragma once

// The CLAP files checked as hosts load them, with what each must show and
// the VST module of the same plug-in, whose values and samples they match.

#include <ostream>
#include <string>
#include <vector>

struct ClapPluginCase {
    const char* name;
    std::string clap_file;
    std::string vst_module;
    std::string id;
    std::vector<std::string> features;
    int inputs;
    int outputs;
    bool takes_notes;  // a note port: voices or a MIDI-mapped control
    bool has_voices;
};

const std::vector<ClapPluginCase>& clap_plugin_cases();

// Shown by its name in test output.
inline void PrintTo(const ClapPluginCase& plugin, std::ostream* out) { *out << plugin.name; }

// For test names: the case's name.
struct ClapCaseName {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return info.param.name;
    }
};
