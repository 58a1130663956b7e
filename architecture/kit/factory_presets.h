// Factory presets: named settings of a plug-in's controls, read at build
// time from a text file and checked against the plug-in's own controls.
//
// The file, line by line ('#' starts a comment, blank lines are ignored):
//   [Name]                  starts a preset; letters, digits, spaces and
//                           - + ' ( ) . , & (no '_' or '/'), unique
//                           whatever the case
//   control = value         sets a control of the preset above: the control
//                           by its symbol (low_pass_freq) or its name (Low
//                           Pass Freq), the value in the control's own units,
//                           within its range
// A control a preset does not set keeps its initial value.
#pragma once

#include <string>
#include <utility>
#include <vector>

class Instrument;

struct FactoryPreset {
    std::string name;
    std::vector<std::pair<int, double>> settings;  // control parameter index, value in its units
};

struct FactoryPresetFile {
    std::vector<FactoryPreset> presets;
    std::vector<std::string> problems;  // "FILE:LINE: problem"; empty when the file is good
};

// [main-thread] The file's presets, each checked against the instrument's
// controls (an output control, "polyphony" and "tuning" are not set).
FactoryPresetFile read_factory_presets(const std::string& path, const Instrument& instrument);

// [main-thread] never while processing. The preset's settings on an
// instrument at its initial values.
void apply_factory_preset(const FactoryPreset& preset, Instrument& instrument);

// The C++ source of the plug-in's factory sound table (the functions
// factory_sounds.h declares), compiled into its modules.
std::string factory_sounds_source(const FactoryPresetFile& file);

// The file name of a preset's files, without extension: its name with '_'
// for every space ("Warm Pad" -> "Warm_Pad").
std::string factory_preset_file_stem(const std::string& name);
