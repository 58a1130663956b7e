// The command line of orvek-render.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class SampleFormat { pcm16, pcm24, float32 };

// One parameter change as the user wrote it: a parameter (name or index) and
// a value in the control's own units, or normalised to 0 .. 1.
struct ParameterSetting {
    std::string parameter;
    std::string value;
    bool normalised = false;
    float normalised_value = 0.0f;
    std::string spelled;  // as written, for messages
};

struct TimedSetting {
    double seconds = 0.0;
    ParameterSetting setting;
};

struct Options {
    bool help = false;
    bool version = false;
    bool list = false;
    bool quiet = false;
    std::string module_path;  // empty: the default module
    std::vector<ParameterSetting> settings;
    std::vector<TimedSetting> timed;
    std::string midi_path;
    std::vector<std::string> sysex_paths;
    int sample_rate = 48000;
    int block_size = 512;
    std::optional<double> length_seconds;
    double tail_seconds = 1.0;
    std::string output_path;
    std::optional<SampleFormat> format;
    std::string load_preset_path;
    std::string save_preset_path;
    std::string plot_path;
};

// Throws HostError with exit_usage for anything malformed.
Options parse_options(int argc, char** argv);

const char* usage_text();
