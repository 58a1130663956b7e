// A VST 2.4 module loaded as a workstation loads it: dlopen, the entry point,
// the version handshake, then every request through the descriptor.
#pragma once

#include <string>
#include <vector>

#include "vst_interface.h"

class PluginModule {
public:
    // Loads the module and creates one instance; throws HostError naming what
    // is wrong with the file.
    explicit PluginModule(const std::string& path);
    // Closes the instance, then unloads the module.
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    const std::string& path() const { return path_; }
    const AEffect& descriptor() const { return *effect_; }

    std::string effect_name();
    std::string vendor();
    std::string product();
    int vendor_version();
    int interface_version();
    std::string program_name();
    int midi_input_channels();
    int midi_output_channels();
    bool can_do(const char* capability);
    bool output_pin(int index, VstPinProperties& pin);

    int parameter_count() const { return effect_->numParams; }
    std::string parameter_name(int index);
    std::string parameter_label(int index);
    std::string parameter_display(int index);
    float parameter(int index);
    void set_parameter(int index, float normalised);
    // The module's own text conversion; false when it refuses the text.
    bool set_parameter_text(int index, const std::string& text);
    // effGetParameterProperties; false when the module does not answer it.
    bool parameter_properties(int index, VstParameterProperties& properties);
    // effCanBeAutomated: whether a host may record and play back changes.
    bool can_be_automated(int index);

    bool has_chunks() const { return (effect_->flags & effFlagsProgramChunks) != 0; }
    // A copy of the module's state chunk of the current program.
    std::vector<unsigned char> chunk();
    void set_chunk(std::vector<unsigned char> bytes);

    // Before processing starts.
    void set_sample_rate(float rate);
    void set_block_size(int frames);
    // Switches processing on (resume, start) or off (stop, suspend).
    void set_processing(bool on);
    void process_events(VstEvents& events);
    // outputs must hold descriptor().numOutputs channels of frames samples.
    void process(float** inputs, float** outputs, int frames);

private:
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);
    std::string text_request(VstInt32 opcode, VstInt32 index = 0);

    std::string path_;
    void* library_ = nullptr;
    AEffect* effect_ = nullptr;
    bool processing_ = false;
};
