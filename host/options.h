// The command line of orvek-render.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class SampleFormat { pcm16, pcm24, pcm32, float32 };
enum class SoundContainer { wav, rf64, flac, aiff, ogg, caf };

// One parameter change as the user wrote it: a parameter (name or index) and
// a value in the control's own units, or normalised to 0 .. 1.
struct ParameterSetting {
    std::string parameter;
    std::string value;
    bool normalised = false;
    float normalised_value = 0.0f;
    std::string spelled;  // as written, for messages
    bool quiet = false;   // a step of a ramp: no note when held at another value
};

struct TimedSetting {
    double seconds = 0.0;
    ParameterSetting setting;
    std::string origin;  // "automation file "a.txt", line 3"; empty for the command line
};

// A straight line in the control's own units from one time to another.
struct RampSetting {
    double from_seconds = 0.0, to_seconds = 0.0;
    std::string parameter;
    double from_value = 0.0, to_value = 0.0;
    std::string spelled;  // "--ramp 0 1 freq=200:400"
};

struct Options {
    bool help = false;
    bool version = false;
    bool list = false;
    bool quiet = false;
    bool json = false;
    std::string module_path;  // a VST module or an LV2 bundle; empty: the default module
    std::string lv2_plugin;   // an LV2 plug-in's URI or name
    std::vector<ParameterSetting> settings;
    std::vector<TimedSetting> timed;
    std::vector<RampSetting> ramps;
    std::vector<std::string> automation_paths;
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
    std::string save_preset_path;
    std::string plot_path;
};

// The longest playing time, tail or event time, in seconds.
constexpr double longest_seconds = 24.0 * 3600.0;

// Throws HostError with exit_usage for anything malformed.
Options parse_options(int argc, char** argv);

const char* usage_text();
