// An LV2 plug-in as a Plugin, hosted through lilv as workstations host
// them: found by URI (or name) in the LV2 folders or in one bundle,
// instantiated with a URI map and the block lengths, its control input
// ports in their own units, MIDI into its event input, audio in and out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/options/options.h>

#include "lv2_uri_map.h"
#include "plugin.h"

struct Lv2Choice {
    // A URI, a name (case does not matter) or the last part of a URI; empty
    // for the only plug-in of the bundle.
    std::string plugin;
    // The bundle folder to load alone; empty to search lv2_search_folders().
    std::string bundle;
};

class Lv2Plugin : public Plugin {
public:
    // Throws HostError when there is no such plug-in, when it needs what
    // this host does not give, or when it fails or crashes while loading.
    Lv2Plugin(const Lv2Choice& choice, int sample_rate, int block_size);
    ~Lv2Plugin() override;
    Lv2Plugin(const Lv2Plugin&) = delete;
    Lv2Plugin& operator=(const Lv2Plugin&) = delete;

    const char* format() const override { return "LV2"; }
    std::string location() const override { return uri_; }
    std::string name() override { return name_; }
    int input_channels() const override { return static_cast<int>(audio_inputs_.size()); }
    int output_channels() const override { return static_cast<int>(audio_outputs_.size()); }
    bool takes_midi() override { return midi_input_ >= 0; }
    std::vector<std::pair<std::string, std::string>> facts() override;

    int control_count() const override { return static_cast<int>(controls_.size()); }
    const ControlDescription& control(int index) const override { return controls_[static_cast<size_t>(index)].description; }
    std::string display(int index) override;
    double normalised(int index) override;
    void set_normalised(int index, double value) override;
    std::optional<std::string> set_text(int index, const std::string& text) override;

    // Labelled with the plug-in's name.
    std::vector<unsigned char> preset_bytes() override;
    std::vector<unsigned char> labelled_preset_bytes(const std::string& label) override;
    void load_preset(const std::string& path) override;
    std::vector<std::string> factory_presets() override;
    void load_factory_preset(const std::string& name) override;

    void start() override;
    void stop() override;
    void queue_midi(const std::vector<unsigned char>& bytes) override;
    void process(float* const* inputs, float* const* outputs, int frames) override;

private:
    struct ScalePoint {
        std::string label;
        float value;
    };
    struct Control {
        ControlDescription description;
        uint32_t port;
        bool integer = false;
        bool toggled = false;
        bool logarithmic = false;
        std::vector<ScalePoint> scale_points;
    };
    struct AtomBuffer {
        uint32_t port;
        std::vector<uint64_t> storage;  // 8-byte aligned
    };
    struct SampleBuffer {
        uint32_t port;
        std::vector<float> samples;
    };

    struct PresetRecord {
        std::string label, uri;
    };

    // Everything the constructor does once the world is made.
    void load(const Lv2Choice& choice, int sample_rate);
    void release();
    const LilvPlugin* find_plugin(const Lv2Choice& choice);
    // The plug-in's presets with their descriptions loaded, by label.
    std::vector<PresetRecord> preset_records();
    void check_features();
    void describe_ports();
    void instantiate(int sample_rate);
    // The value the plug-in is given for value: within the range, whole
    // where the port takes whole numbers.
    float held_value(const Control& control, double value) const;
    std::string value_text(const Control& control, float value) const;
    // The control input of that symbol, or null: a state holds no meter.
    const Control* control_of_symbol(const std::string& symbol) const;

    static const void* port_value(const char* symbol, void* self, uint32_t* size, uint32_t* type);
    static void set_port_value(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);

    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    LilvInstance* instance_ = nullptr;
    bool active_ = false;
    std::string uri_, name_;
    std::vector<std::string> searched_;
    Lv2UriMap uris_;
    int block_size_;
    int32_t block_option_;
    int32_t min_block_option_ = 1;
    float rate_option_;
    std::vector<LV2_Options_Option> options_;
    LV2_Feature map_feature_{}, unmap_feature_{}, options_feature_{}, bounded_block_feature_{};
    std::vector<const LV2_Feature*> features_;  // null-terminated

    std::vector<float> port_values_;  // every control port's value, by port index
    std::vector<Control> controls_;   // the control ports, inputs and meters, in port order
    std::vector<uint32_t> audio_inputs_, audio_outputs_;
    std::vector<SampleBuffer> silent_inputs_, scratch_outputs_;  // CV inputs, CV outputs
    int midi_input_ = -1;  // index into atom_inputs_
    std::vector<AtomBuffer> atom_inputs_, atom_outputs_;
    std::vector<unsigned char> pending_events_;  // the next block's MIDI, as atom events
};
