/*
 * Puts one VST 2.4 module behind the host's Plugin interface. The constructor first gathers the
 * control list from a contained probe, then loads the module again for real and gives it its rate
 * and block size. From then on the control list answers what the controls are, while values,
 * presets and audio go to the loaded module. MIDI gathers in events_ through queue_midi and goes
 * out with the next process call, which empties the list again.
 */
#include "vst_plugin.h"

#include <cmath>
#include <cstdio>

#include "contained_call.h"
#include "host_error.h"
#include "vst_preset.h"
#include "preset_file.h"
#include "text.h"
#include "vst_control_probe.h"
#include "vst_factory_presets.h"

namespace {

// Bits outside the table add no word, so a value made up of such bits reads "none"; facts() prints
// the hex value beside the names for that reason.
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
    std::string names;
    for (const auto& flag : known)
        if (flags & flag.bit) names += (names.empty() ? "" : " ") + std::string(flag.name);
    return names.empty() ? "none" : names;
}

// Both values travel as long long, so every conversion in the format must be an ll one. A format
// with a single conversion leaves b unread, and text beyond 95 characters is cut.
std::string formatted(const char* format, long long a, long long b = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// How far a display may stray from the number asked before the user hears of
// it: beyond the display's own rounding to five significant digits.
bool differs_noticeably(double asked, double held)
{
    // The tolerance is relative above 1 and absolute below it: asking for 2000 allows a difference
    // of 2, asking for 0.01 allows 0.001.
    return std::fabs(asked - held) > 1e-3 * std::fmax(1.0, std::fabs(asked));
}

}  // namespace

VstPlugin::VstPlugin(const std::string& path, int sample_rate, int block_size)
{
    // The controls return from the contained call as text, so controls_from_text must read exactly
    // what controls_to_text writes. The probe module is local to the lambda and shares nothing
    // with module_.
    controls_ = controls_from_text(run_contained(
        [&] {
            PluginModule probe(path);
            return controls_to_text(probe_controls(probe));
        },
        "the module " + quoted(path), "while loading"));
    module_ = std::make_unique<PluginModule>(path);
    // One index serves both controls_ and module_, so the two must agree in length; with fewer
    // parameters than controls, control calls would reach past the module's end.
    if (module_->parameter_count() != control_count())
        throw HostError("the module " + quoted(path) + " changed its number of parameters between two loads");
    prepare(sample_rate, block_size);
}

bool VstPlugin::takes_midi()
{
    // One sign of three is enough, and the module is asked through can_do only when it reports no
    // MIDI input channels.
    return module_->midi_input_channels() > 0 || module_->can_do("receiveVstMidiEvent") ||
           (module_->descriptor().flags & effFlagsIsSynth) != 0;
}

std::vector<std::pair<std::string, std::string>> VstPlugin::facts()
{
    const AEffect& effect = module_->descriptor();
    const std::string letters = fourcc_text(effect.uniqueID);
    // The casts to unsigned keep a negative 32-bit value from being sign-extended when widened: an
    // id of -1 prints as 0xffffffff (-1), not as sixteen hex digits.
    std::vector<std::pair<std::string, std::string>> facts = {
        {"vendor", module_->vendor()},
        {"product", module_->product()},
        {"vendor version", std::to_string(module_->vendor_version())},
        {"unique id", formatted("0x%08llx (%lld)", static_cast<unsigned>(effect.uniqueID), effect.uniqueID) +
                          (letters.empty() ? "" : " '" + letters + "'")},
        {"interface", std::to_string(module_->interface_version())},
        {"audio", formatted("%lld inputs, %lld outputs", effect.numInputs, effect.numOutputs)},
        {"MIDI channels",
         formatted("%lld in, %lld out", module_->midi_input_channels(), module_->midi_output_channels())},
        {"flags", flag_names(effect.flags) + formatted(" (0x%llx)", static_cast<unsigned>(effect.flags))},
        {"programs", std::to_string(effect.numPrograms) + ", current " + quoted(module_->program_name())},
    };
    if (module_->has_chunks()) facts.push_back({"state chunk", std::to_string(module_->chunk().size()) + " bytes"});
    return facts;
}

// Sets a parameter from text and reads the display back to learn what the module made of it. An
// empty result means the text was taken as asked; otherwise the result is the display that
// differs.
std::optional<std::string> VstPlugin::set_text(int index, const std::string& text)
{
    const std::string name = module_->parameter_name(index);
    if (!module_->set_parameter_text(index, text))
        throw HostError("parameter " + quoted(name) + " does not accept " + quoted(text));

    const std::string shown = module_->parameter_display(index);
    const auto asked = parse_number(text);
    const auto held = parse_number(shown);
    if (!asked) {
        // Text that is not a number is only taken when the module shows it
        // back; a module that reads it as some number has not understood it.
        if (!same_text(shown, text))
            throw HostError("parameter " + quoted(name) + " does not accept " + quoted(text) +
                            (held ? ": it is not a number (the module read it as " + shown + ")"
                                  : std::string(": the module shows ") + quoted(shown)));
        return std::nullopt;
    }
    // Asked "1000" and shown "990", the difference of 10 exceeds the allowed 1 and "990" is
    // returned; shown "1000.4" it passes. A display that is not a number cannot be compared and
    // counts as accepted.
    if (held && differs_noticeably(*asked, *held)) return shown;
    return std::nullopt;
}

std::vector<unsigned char> VstPlugin::preset_bytes() { return encode_preset(capture_preset(*module_)); }

void VstPlugin::load_preset(const std::string& path) { apply_preset(*module_, read_preset_file(path), path); }

std::vector<std::string> VstPlugin::factory_presets()
{
    std::vector<std::string> names;
    for (const VstFactoryPreset& preset : find_vst_factory_presets(module_->path())) names.push_back(preset.name);
    return names;
}

void VstPlugin::load_factory_preset(const std::string& name)
{
    // The position is found in the name list but used on this one. That works because
    // factory_presets() makes the same search and keeps its order, so neither list may be sorted
    // or filtered alone.
    const std::vector<VstFactoryPreset> presets = find_vst_factory_presets(module_->path());
    load_preset(presets[factory_preset_position(factory_presets(), name, module_->effect_name())].path);
}

// Runs from the constructor, so the rate and block size are settled before start() switches
// processing on.
void VstPlugin::prepare(int sample_rate, int block_size)
{
    module_->set_sample_rate(static_cast<float>(sample_rate));
    module_->set_block_size(block_size);
}

void VstPlugin::start()
{
    const AEffect& effect = module_->descriptor();
    // Either the replacing call or the older process pointer will do; a module with neither is
    // refused before processing is switched on.
    if (!(effect.flags & effFlagsCanReplacing) && !effect.process)
        throw HostError("the module offers no processing call");
    module_->set_processing(true);
}

void VstPlugin::queue_midi(const std::vector<unsigned char>& bytes)
{
    // System-exclusive messages vary in length and are queued whole; everything else goes out as a
    // three-byte event.
    if (!bytes.empty() && bytes.front() == 0xF0) {
        events_.sysex(bytes);
        return;
    }
    // Short messages are filled up with zeros: a program change C0 05 is queued as C0 05 00.
    const auto byte = [&](size_t i) -> unsigned char { return i < bytes.size() ? bytes[i] : 0; };
    events_.midi(byte(0), byte(1), byte(2));
}

void VstPlugin::process(float* const* inputs, float* const* outputs, int frames)
{
    // The events stay valid through the processing call that follows them.
    if (!events_.empty()) module_->process_events(*events_.events());
    // The module interface takes non-const channel arrays, hence the casts.
    module_->process(input_channels() > 0 ? const_cast<float**>(inputs) : no_inputs_, const_cast<float**>(outputs),
                     frames);
    // Cleared after the audio call, so that the next block does not play the same events again.
    events_.clear();
}
