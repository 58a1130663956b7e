// A VST 2.4 module as a Plugin: scanned in a child process first, so that a
// module that crashes while loading cannot take the host with it, then
// loaded for the render.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "plugin.h"
#include "plugin_module.h"
#include "vst_event_list.h"

class VstPlugin : public Plugin {
public:
    // Loads the module for a sample rate and a largest block; throws
    // HostError naming what is wrong with it.
    VstPlugin(const std::string& path, int sample_rate, int block_size);

    const char* format() const override { return "VST 2.4"; }
    std::string location() const override { return module_->path(); }
    std::string name() override { return module_->effect_name(); }
    int input_channels() const override { return std::max(module_->descriptor().numInputs, 0); }
    int output_channels() const override { return module_->descriptor().numOutputs; }
    bool takes_midi() override;
    std::vector<std::pair<std::string, std::string>> facts() override;

    int control_count() const override { return static_cast<int>(controls_.size()); }
    const ControlDescription& control(int index) const override { return controls_[static_cast<size_t>(index)]; }
    std::string display(int index) override { return module_->parameter_display(index); }
    double normalised(int index) override { return module_->parameter(index); }
    void set_normalised(int index, double value) override { module_->set_parameter(index, static_cast<float>(value)); }
    std::optional<std::string> set_text(int index, const std::string& text) override;

    std::vector<unsigned char> preset_bytes() override;
    void load_preset(const std::string& path) override;
    std::vector<std::string> factory_presets() override;
    void load_factory_preset(const std::string& name) override;

    void start() override;
    void stop() override { module_->set_processing(false); }
    void queue_midi(const std::vector<unsigned char>& bytes) override;
    void process(float* const* inputs, float* const* outputs, int frames) override;

private:
    void prepare(int sample_rate, int block_size);

    std::vector<ControlDescription> controls_;
    std::unique_ptr<PluginModule> module_;
    VstEventList events_;
    // The inputs a module without any is given: never a null array.
    float* no_inputs_[1] = {nullptr};
};
