// The command line of orvek-render.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "setting.h"
#include "sound_format.h"

struct Options {
    bool help = false;
    bool version = false;
    bool list = false;
    bool quiet = false;
    bool json = false;
    std::string module_path;  // a VST module, an LV2 bundle or a CLAP file; empty: the default module
    std::string lv2_plugin;   // an LV2 plug-in's URI or name
    std::string clap_plugin;  // a CLAP plug-in's id or name
    std::vector<ParameterSetting> settings;
    std::vector<TimedSetting> timed;
    std::vector<RampSetting> ramps;
    std::vector<std::string> automation_paths;
    std::string input_path;  // a sound file into the plug-in's audio inputs
    std::string midi_path;
    std::vector<std::string> sysex_paths;
    int sample_rate = 48000;
    int block_size = 512;
    std::optional<double> length_seconds;
    double tail_seconds = 1.0;
    std::string output_path;  // "-": standard output
    std::optional<SampleFormat> format;
    std::optional<SoundContainer> container;
    double gain_db = 0.0;
    std::optional<double> normalize_dbfs;
    std::string load_preset_path;
    std::string factory_preset;  // a factory preset's name
    std::string save_preset_path;
    std::string plot_path;
};

// Throws HostError with exit_usage for anything malformed.
Options parse_options(int argc, char** argv);

const char* usage_text();
