#pragma once

// One plug-in played block by block through one of its formats, as a host
// plays it: MIDI events stamped with their frame in the block, audio from
// and into the test's buffers.

#include <memory>
#include <string>
#include <utility>
#include <vector>

enum class PluginFormat { vst2, lv2, clap };

const char* format_name(PluginFormat format);

// The files of one plug-in as the kit builds it; an empty path is a format
// it is not built in.
struct PluginFiles {
    std::string name;
    std::string vst_module;
    std::string lv2_bundle;
    std::string lv2_uri;
    std::string clap_file;
    // Parameters (by name) set before playing, in their own units, such as
    // the "gate" of an instrument played by its parameters.
    std::vector<std::pair<std::string, float>> settings = {};
};

// The formats the plug-in is built in, VST first.
std::vector<PluginFormat> available_formats(const PluginFiles& plugin);

struct PhraseEvent {
    long frame;  // in the block, or in the phrase before it is cut into blocks
    std::vector<unsigned char> bytes;
};

class FormatPlayer {
public:
    virtual ~FormatPlayer() = default;
    virtual int input_count() const = 0;
    virtual int output_count() const = 0;
    // The names of its parameters (LV2: its control ports), in index order.
    virtual std::vector<std::string> parameter_names() const = 0;
    // One block of n frames (at most the largest announced) with its events.
    virtual void block(int n, const std::vector<PhraseEvent>& events, const std::vector<float*>& inputs,
                       const std::vector<float*>& outputs) = 0;
};

// An instance at 48 kHz, processing, made ready for blocks of max_block.
std::unique_ptr<FormatPlayer> make_player(const PluginFiles& plugin, PluginFormat format, int max_block);
