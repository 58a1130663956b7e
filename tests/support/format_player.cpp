/*
 * Plays a plug-in as VST 2.4, LV2 or CLAP behind one interface, with an adapter around the test
 * host of each format. An adapter's constructor loads the plug-in, takes its settings and makes it
 * ready at a fixed rate, and throws when that fails, so a player that exists can take blocks at
 * once. For each block the adapter turns the phrase events into its format's own event list and
 * then processes the audio. The formats offered are those whose files are on disk, and a factory
 * picks the adapter.
 */
#include "format_player.h"


#include <algorithm>
#include <stdexcept>
#include <sys/stat.h>

#include "clap_test_host.h"
#include "lv2_test_host.h"
#include "test_host.h"
#include "vst_event_list.h"

namespace {

constexpr float rate = 48000.0f;

// stat succeeds for directories as well as files, which an LV2 bundle needs.
bool exists(const std::string& path)
{
    struct stat status;
    return !path.empty() && stat(path.c_str(), &status) == 0;
}

class VstPlayer : public FormatPlayer {
public:
    VstPlayer(const PluginFiles& plugin, int max_block) : host(plugin.vst_module.c_str())
    {
        if (!host.effect) throw std::runtime_error("cannot load " + plugin.vst_module);
        // A value is typed in as the text std::to_string gives, with six decimals: 0.5 becomes
        // "0.500000". The settings go in before resume(), so processing starts with them in place.
        for (const auto& [name, value] : plugin.settings)
            for (VstInt32 p = 0; p < host.effect->numParams; ++p)
                if (host.name(p) == name && !host.type_in(p, std::to_string(value).c_str()))
                    throw std::runtime_error(plugin.name + " refuses " + name);
        host.resume(rate, max_block);
    }
    int input_count() const override { return host.effect->numInputs; }
    int output_count() const override { return host.effect->numOutputs; }
    std::vector<std::string> parameter_names() const override
    {
        std::vector<std::string> names;
        for (VstInt32 p = 0; p < host.effect->numParams; ++p) names.push_back(host.name(p));
        return names;
    }
    void block(int n, const std::vector<PhraseEvent>& events, const std::vector<float*>& inputs,
               const std::vector<float*>& outputs) override
    {
        VstEventList list;
        // 0xF0 opens a system-exclusive message, which can have any length and is passed whole.
        // Other messages are passed as three bytes, with 0 for those they lack: the program change
        // C0 05 goes out as C0 05 00.
        for (const PhraseEvent& event : events)
            if (event.bytes[0] == 0xF0)
                list.sysex(event.bytes, static_cast<VstInt32>(event.frame));
            else
                list.midi(event.bytes[0], event.bytes.size() > 1 ? event.bytes[1] : 0,
                      event.bytes.size() > 2 ? event.bytes[2] : 0, static_cast<VstInt32>(event.frame));
        // The events of a block must reach the effect before the process call they belong to.
        if (!list.empty()) host.send(list);
        // With no inputs the host gets null rather than the data() of an empty vector. The casts
        // only drop the const of the pointer arrays.
        host.process(inputs.empty() ? nullptr : const_cast<float**>(inputs.data()), const_cast<float**>(outputs.data()),
                     n);
    }

private:
    // mutable lets the const queries above use the host as a non-const object.
    mutable TestHost host;
};

class Lv2Player : public FormatPlayer {
public:
    Lv2Player(const PluginFiles& plugin, int max_block) : host(plugin.lv2_bundle, plugin.lv2_uri, rate, max_block)
    {
        if (!host.loaded()) throw std::runtime_error("cannot load " + plugin.lv2_uri);
        for (const auto& [name, value] : plugin.settings) {
            // Settings are found by port symbol here, while parameter_names() gives the ports'
            // display names, so a setting has to use the symbol.
            const int port = host.port(name);
            if (port < 0) throw std::runtime_error(plugin.name + " has no port " + name);
            host.set(static_cast<uint32_t>(port), value);
        }
    }
    int input_count() const override { return static_cast<int>(host.audio_inputs().size()); }
    int output_count() const override { return static_cast<int>(host.audio_outputs().size()); }
    std::vector<std::string> parameter_names() const override
    {
        std::vector<std::string> names;
        // The count of control ports serves as the end of their indices, so the control ports have
        // to come first in the plug-in.
        for (uint32_t p = 0; p < host.control_count(); ++p) names.push_back(host.port_name(p));
        return names;
    }
    void block(int n, const std::vector<PhraseEvent>& events, const std::vector<float*>& inputs,
               const std::vector<float*>& outputs) override
    {
        // The host appends messages in the order of these calls, so the events have to come in
        // frame order.
        for (const PhraseEvent& event : events) host.midi(event.frame, event.bytes);
        host.run(static_cast<uint32_t>(n), inputs, outputs);
    }

private:
    Lv2TestHost host;
};

class ClapPlayer : public FormatPlayer {
public:
    ClapPlayer(const PluginFiles& plugin, int max_block)
        : host(plugin.clap_file), inputs_(channel_count(true)), outputs_(channel_count(false))
    {
        if (!host.loaded() || !host.activate(rate, static_cast<uint32_t>(max_block)))
            throw std::runtime_error("cannot load " + plugin.clap_file);
        // The settings come with the first block, before its events.
        for (const auto& [name, value] : plugin.settings) {
            bool found = false;
            for (uint32_t p = 0; p < host.parameter_count(); ++p) {
                const clap_param_info_t info = host.parameter(p);
                // The loop goes on after a match, so parameters that share the name all get the
                // value.
                if (name == info.name) {
                    // Frame 0 keeps the list in time order when the block's own events are added
                    // behind.
                    settings.parameter(0, info.id, value);
                    found = true;
                }
            }
            if (!found) throw std::runtime_error(plugin.name + " has no parameter " + name);
        }
    }
    int input_count() const override { return inputs_; }
    int output_count() const override { return outputs_; }
    std::vector<std::string> parameter_names() const override
    {
        std::vector<std::string> names;
        for (uint32_t p = 0; p < host.parameter_count(); ++p) names.push_back(host.parameter(p).name);
        return names;
    }
    void block(int n, const std::vector<PhraseEvent>& events, const std::vector<float*>& inputs,
               const std::vector<float*>& outputs) override
    {
        if (settings.size() == 0 && events.empty()) {
            host.process(static_cast<uint32_t>(n), inputs, outputs, nullptr);
            return;
        }
        // In the first block this list already holds the settings; clear() below then empties it,
        // so they are sent only once.
        ClapEventList& list = settings;
        for (const PhraseEvent& event : events) {
            const auto time = static_cast<uint32_t>(event.frame);
            if (event.bytes[0] == 0xF0)
                list.sysex(time, event.bytes);
            else
                list.midi(time, event.bytes[0], event.bytes.size() > 1 ? event.bytes[1] : 0,
                          event.bytes.size() > 2 ? event.bytes[2] : 0);
        }
        host.process(static_cast<uint32_t>(n), inputs, outputs, list.events());
        list.clear();
    }

private:
    // The channels of the first audio port of a direction, or 0.
    int channel_count(bool input) const
    {
        // This runs from the member initialisers, before the constructor's body has tested whether
        // the host loaded.
        if (!host.loaded()) return 0;
        const auto* ports = host.extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
        clap_audio_port_info_t info{};
        // The order matters: the extension must exist before it is called, and a port must exist
        // before it is read.
        if (!ports || ports->count(host.plugin, input) == 0 || !ports->get(host.plugin, 0, input, &info)) return 0;
        return static_cast<int>(info.channel_count);
    }

    // Must stay declared before inputs_ and outputs_: members are initialised in this order, and
    // their initialisers query the host.
    ClapTestHost host;
    int inputs_, outputs_;
    ClapEventList settings;  // and the block's events
};

}  // namespace

const char* format_name(PluginFormat format)
{
    // Without a default label, compilers that warn of unhandled enumerators can point here when a
    // format is added.
    switch (format) {
    case PluginFormat::vst2: return "VST 2.4";
    case PluginFormat::lv2: return "LV2";
    case PluginFormat::clap: return "CLAP";
    }
    return "?";
}

std::vector<PluginFormat> available_formats(const PluginFiles& plugin)
{
    std::vector<PluginFormat> formats;
    if (exists(plugin.vst_module)) formats.push_back(PluginFormat::vst2);
    if (exists(plugin.lv2_bundle)) formats.push_back(PluginFormat::lv2);
    if (exists(plugin.clap_file)) formats.push_back(PluginFormat::clap);
    return formats;
}

// Passes on the std::runtime_error of a constructor, so the result is never null.
std::unique_ptr<FormatPlayer> make_player(const PluginFiles& plugin, PluginFormat format, int max_block)
{
    switch (format) {
    case PluginFormat::vst2: return std::make_unique<VstPlayer>(plugin, max_block);
    case PluginFormat::lv2: return std::make_unique<Lv2Player>(plugin, max_block);
    case PluginFormat::clap: return std::make_unique<ClapPlayer>(plugin, max_block);
    }
    throw std::runtime_error(std::string("no player for ") + format_name(format));
}
