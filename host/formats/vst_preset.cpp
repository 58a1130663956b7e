/*
 * Copies a module's state into a ProgramPreset and back, either as one opaque chunk or as a list
 * of parameter values. On capture the module decides which form is used, on loading the preset
 * does. Loading makes all its checks before it changes the module, so a refused preset leaves the
 * state as it was.
 */
#include "vst_preset.h"

#include <cstdio>
#include <vector>

#include "host_error.h"
#include "text.h"

namespace {

std::string id_text(std::int32_t id)
{
    char text[48];
    const std::string letters = fourcc_text(id);
    if (letters.empty())
        std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(id));
    else
        std::snprintf(text, sizeof text, "0x%08x '%s'", static_cast<unsigned>(id), letters.c_str());
    return text;
}

std::string bytes_text(size_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

}  // namespace

ProgramPreset capture_preset(PluginModule& module)
{
    const AEffect& effect = module.descriptor();
    ProgramPreset preset;
    preset.plugin_id = effect.uniqueID;
    // Recorded for the file; apply_preset does not compare it, so a preset from another version of
    // the plug-in loads if the id and the sizes agree.
    preset.plugin_version = effect.version;
    preset.parameter_count = effect.numParams;
    preset.name = module.program_name();
    preset.opaque_chunk = module.has_chunks();
    if (preset.opaque_chunk) {
        preset.chunk = module.chunk();
    } else {
        for (int i = 0; i < effect.numParams; ++i) preset.parameters.push_back(module.parameter(i));
    }
    return preset;
}

void apply_preset(PluginModule& module, const ProgramPreset& preset, const std::string& path)
{
    const auto fail = [&](const std::string& reason) -> HostError {
        return HostError("cannot load preset " + quoted(path) + ": " + reason);
    };
    const AEffect& effect = module.descriptor();
    if (preset.plugin_id != effect.uniqueID)
        throw fail("it is for another plug-in (id " + id_text(preset.plugin_id) + "), this module is " +
                   id_text(effect.uniqueID));

    if (preset.opaque_chunk) {
        if (!module.has_chunks()) throw fail("it holds a chunk, and this module does not keep its state as one");
        // The yardstick is the chunk the module returns now, so a preset one byte longer or
        // shorter is refused.
        const size_t expected = module.chunk().size();
        if (preset.chunk.size() != expected)
            throw fail("its state is " + bytes_text(preset.chunk.size()) + ", this module's state is " +
                       bytes_text(expected));
        module.set_chunk(preset.chunk);
        return;
    }

    if (preset.parameter_count != effect.numParams)
        throw fail("it holds " + std::to_string(preset.parameter_count) + " parameters, this module has " +
                   std::to_string(effect.numParams));
    // A pass of its own before any value is set: a bad value at index 5 is found while parameter 0
    // is still untouched.
    for (size_t i = 0; i < preset.parameters.size(); ++i) {
        const float value = preset.parameters[i];
        // Written as a negated range so that NaN, which fails every comparison, is refused too.
        if (!(value >= 0.0f && value <= 1.0f))
            throw fail("parameter " + std::to_string(i) + " holds " + std::to_string(value) +
                       ", outside the normalised range 0 .. 1");
    }
    for (size_t i = 0; i < preset.parameters.size(); ++i)
        module.set_parameter(static_cast<int>(i), preset.parameters[i]);
}
