/*
 * Writes a module's identity, capabilities and parameter table as aligned text to the stream the
 * caller gives. Everything is read from the module at the time of the call, so presets and
 * settings applied earlier show in the values.
 */
#include "listing.h"

#include <string>

#include "text.h"

namespace {

std::string flag_names(VstInt32 flags)
{
    static const struct {
        VstInt32 bit;
        const char* name;
    } known[] = {
        {effFlagsHasEditor, "editor"},          {effFlagsCanReplacing, "replacing"},
        {effFlagsProgramChunks, "chunks"},      {effFlagsIsSynth, "synth"},
        {effFlagsNoSoundInStop, "no-sound-in-stop"}, {effFlagsCanDoubleReplacing, "double-replacing"},
    };
    // Names come out in table order, separated by one space; bits the table lacks are visible only
    // in the hex value printed after them.
    std::string names;
    for (const auto& flag : known)
        if (flags & flag.bit) names += (names.empty() ? "" : " ") + std::string(flag.name);
    return names.empty() ? "none" : names;
}

}  // namespace

void print_listing(PluginModule& module, std::FILE* out)
{
    const AEffect& effect = module.descriptor();
    const std::string letters = fourcc_text(effect.uniqueID);
    std::fprintf(out, "module:         %s\n", module.path().c_str());
    std::fprintf(out, "name:           %s\n", module.effect_name().c_str());
    std::fprintf(out, "vendor:         %s\n", module.vendor().c_str());
    std::fprintf(out, "product:        %s\n", module.product().c_str());
    std::fprintf(out, "vendor version: %d\n", module.vendor_version());
    // The quoted letters are a temporary string that lives until the end of the call, so its
    // c_str() is still valid while fprintf reads it.
    std::fprintf(out, "unique id:      0x%08x (%d)%s\n", static_cast<unsigned>(effect.uniqueID),
                 static_cast<int>(effect.uniqueID), letters.empty() ? "" : (" '" + letters + "'").c_str());
    std::fprintf(out, "interface:      %d\n", module.interface_version());
    std::fprintf(out, "audio:          %d inputs, %d outputs\n", static_cast<int>(effect.numInputs),
                 static_cast<int>(effect.numOutputs));
    std::fprintf(out, "MIDI channels:  %d in, %d out\n", module.midi_input_channels(), module.midi_output_channels());
    std::fprintf(out, "flags:          %s (0x%x)\n", flag_names(effect.flags).c_str(),
                 static_cast<unsigned>(effect.flags));
    std::fprintf(out, "programs:       %d, current %s\n", static_cast<int>(effect.numPrograms),
                 quoted(module.program_name()).c_str());
    // The whole chunk is fetched just for its size; a module without chunks gets no line rather
    // than a zero.
    if (module.has_chunks())
        std::fprintf(out, "state chunk:    %zu bytes\n", module.chunk().size());
    std::fprintf(out, "parameters:     %d\n", static_cast<int>(effect.numParams));
    // The widths here must match those of the row format below. They are minimum widths: a name
    // longer than 30 characters is printed in full and pushes the rest of its row to the right.
    std::fprintf(out, "%5s  %-30s %-12s %-6s %s\n", "index", "name", "display", "unit", "normalised");
    for (int i = 0; i < effect.numParams; ++i)
        std::fprintf(out, "%5d  %-30s %-12s %-6s %.6f\n", i, module.parameter_name(i).c_str(),
                     module.parameter_display(i).c_str(), module.parameter_label(i).c_str(),
                     static_cast<double>(module.parameter(i)));
}
