// A CLAP plug-in as a Plugin: found by its id in the CLAP folders or taken
// from one file, loaded in a child process first (so that one that crashes
// while loading cannot take the host with it), then loaded for the render.
// Parameter changes and MIDI go to the plug-in as events at the next
// block's first frame, or through the parameters' flush while it is not
// processing; presets are its state bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clap_event_list.h"
#include "clap_hosted_instance.h"
#include "clap_module.h"
#include "plugin.h"

struct ClapChoice {
    // An id, a name (case does not matter) or the last part of an id; empty
    // for the only plug-in of the file.
    std::string plugin;
    // The .clap file to load; empty to search clap_search_folders().
    std::string file;
};

class ClapPlugin : public Plugin {
public:
    // Throws HostError when there is no such plug-in, or when it fails or
    // crashes while loading.
    ClapPlugin(const ClapChoice& choice, int sample_rate, int block_size);
    ClapPlugin(const ClapPlugin&) = delete;
    ClapPlugin& operator=(const ClapPlugin&) = delete;

    const char* format() const override { return "CLAP"; }
    std::string location() const override { return module_->path(); }
    std::string name() override;
    int input_channels() const override { return channel_total(inputs_); }
    int output_channels() const override { return channel_total(outputs_); }
    bool takes_midi() override { return note_input_.has_value(); }
    std::vector<std::pair<std::string, std::string>> facts() override;

    int control_count() const override { return static_cast<int>(controls_.size()); }
    const ControlDescription& control(int index) const override
    {
        return controls_[static_cast<size_t>(index)].description;
    }
    std::string display(int index) override;
    double normalised(int index) override;
    void set_normalised(int index, double value) override;
    std::optional<std::string> set_text(int index, const std::string& text) override;

    // The state bytes the plug-in saves (its "state" extension), as they are.
    std::vector<unsigned char> preset_bytes() override;
    void load_preset(const std::string& path) override;
    std::vector<std::string> factory_presets() override;
    void load_factory_preset(const std::string& name) override;

    void start() override;
    void stop() override;
    void queue_midi(const std::vector<unsigned char>& bytes) override;
    void process(float* const* inputs, float* const* outputs, int frames) override;

private:
    struct Control {
        ControlDescription description;
        clap_id id;
        void* cookie;
        bool stepped;
    };
    struct Port {
        std::string name;
        uint32_t channels;
        bool main;
    };
    struct NoteInput {
        bool midi;  // takes MIDI; else CLAP note events only
    };

    static int channel_total(const std::vector<Port>& ports);
    void describe();
    std::vector<Port> ports(bool is_input) const;
    // The value the plug-in holds, or the one queued for its next block.
    double value(const Control& control);
    std::string value_text(const Control& control, double value);
    // Sends a value: queued for the next block while processing, flushed at
    // once otherwise.
    void send(const Control& control, double value);
    void flush_queued();
    void load_state(const std::vector<unsigned char>& bytes, const std::string& failure);

    std::unique_ptr<ClapModule> module_;
    std::unique_ptr<ClapHostedInstance> instance_;  // after module_: destroyed before the file is unloaded
    int sample_rate_;
    int block_size_;
    std::vector<Control> controls_;
    std::vector<std::optional<double>> queued_;  // by control: sent, not yet processed
    std::vector<Port> inputs_, outputs_;
    std::optional<NoteInput> note_input_;
    ClapInputEvents events_;
    ClapOutputEvents reported_;
    std::vector<clap_audio_buffer_t> input_buffers_, output_buffers_;
    std::vector<float*> input_channels_, output_channels_;
    int64_t steady_time_ = 0;
};
