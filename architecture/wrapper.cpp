/*
 * Connects a host's VST 2.4 calls to one engine, which the constructor builds from the plug-in's
 * metadata and the destructor deletes. The constructor then sizes and fills progdata, the buffer
 * that the program and chunk calls share. Suspend and resume bracket processing, and resume
 * prepares each dsp instance again before it raises the running flag. In between, events and audio
 * blocks go on to the engine, while questions about pins, names and version are answered from the
 * first dsp instance and the metadata.
 */
#include "wrapper.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fatal_check.h"
#include "host_text.h"
#include "plugin_id.h"

namespace {

const char* plugin_name()
{
    return VSTPlugin::meta_get("name", "mydsp");
}

}  // namespace

AudioEffect* createEffectInstance(audioMasterCallback host)
{
    return new VSTWrapper(host);
}

VSTWrapper::VSTWrapper(audioMasterCallback host) : AudioEffectX(host, 1, VSTPlugin::numControls())
{
    const char* name = plugin_name();
    // A negative voice count in the metadata becomes 0 before the engine sees it.
    const int voices = std::max(0, text_to_int(VSTPlugin::meta_get("nvoices", "0")));
    plugin = new VSTPlugin(voices, truncate_to_int(getSampleRate()));

    if (host) {
        setNumInputs(plugin->dsp[0]->getNumInputs());
        setNumOutputs(plugin->dsp[0]->getNumOutputs());
        canProcessReplacing(true);
        programsAreChunks(true);
        if (plugin->voice_limit > 0) isSynth(true);
        setUniqueID(plugin_unique_id(name));
    }
    curProgram = 0;
    copy_text(program_name, "Default", 24);

    const int k = port_count();
    const int m = has_voices() ? 2 : 0;
    // One float per control port, plus two with voices for the polyphony and the tuning number.
    // This must agree with chunk_floats(), which sizes every chunk: 10 ports with voices make 12
    // floats, 48 bytes.
    progdata = static_cast<float*>(std::calloc(static_cast<size_t>(k + m), sizeof(float)));
    // calloc may return null for a size of zero, so null counts as a failure only when floats were
    // asked for.
    ORVEK_CHECK(k+m == 0 || progdata);
    // Needs the engine and the buffer in place. It stores the starting values, so that
    // setProgram(0) has a valid state to restore before any chunk call.
    fill_progdata();
}

VSTWrapper::~VSTWrapper()
{
    delete plugin;
    std::free(progdata);
}

void VSTWrapper::suspend()
{
    plugin->running = false;
    if (plugin->voice_limit > 0) plugin->all_notes_off();
}

void VSTWrapper::resume()
{
    plugin->srate = truncate_to_int(getSampleRate());
    for (int i = 0; i < plugin->n_instances; ++i) plugin->dsp[i]->init(plugin->srate);
    // The next block pushes every host value that differs from its initial one.
    const VSTUI& desc = *plugin->ui[0];
    // init has put the controls back to their defaults, so the record of what was last pushed must
    // say the same. A port at 0.8 with a default of 0.5 then differs from its record and is sent
    // again. Elements with a negative port have no such record.
    for (int j = 0; j < desc.elem_count; ++j)
        if (desc.elems[j].port >= 0) plugin->portvals[desc.elems[j].port] = desc.elems[j].init;
    // Raised last, once the instances and the records are ready.
    plugin->running = true;
}

void VSTWrapper::setSampleRate(float rate)
{
    // The base class keeps the rate that resume later reads through getSampleRate().
    AudioEffectX::setSampleRate(rate);
    plugin->srate = truncate_to_int(rate);
    for (int i = 0; i < plugin->n_instances; ++i) plugin->dsp[i]->init(plugin->srate);
}

void VSTWrapper::processReplacing(float** inputs, float** outputs, VstInt32 frames)
{
    // Only a negative count is dropped; a block of zero frames still reaches the engine.
    if (frames < 0) return;
    plugin->process_audio(frames, inputs, outputs);
    if (plugin->display_changed) updateDisplay();
}

VstInt32 VSTWrapper::processEvents(VstEvents* events)
{
    if (!events) return 1;
    VstEvent* const* const list = vstEventList(events);
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        VstEvent* event = list[i];
        if (!event) continue;
        if (event->type == kVstMidiType) {
            auto* midi = reinterpret_cast<VstMidiEvent*>(event);
            // midiData is a fixed array of four bytes, passed whole whatever the length of the
            // message.
            plugin->process_midi(reinterpret_cast<unsigned char*>(midi->midiData), 4);
        } else if (event->type == kVstSysExType) {
            // Without voices a sysex dump is skipped, while short MIDI messages still go through.
            if (!has_voices()) continue;
            auto* sysex = reinterpret_cast<VstMidiSysexEvent*>(event);
            plugin->process_sysex(reinterpret_cast<unsigned char*>(sysex->sysexDump), sysex->dumpBytes);
        } else {
            std::fprintf(stderr, "%s: unknown event type %d\n", plugin_name(), static_cast<int>(event->type));
        }
    }
    return 1;
}

VstInt32 VSTWrapper::canDo(char* text)
{
    static const char* const abilities[] = {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstSysexEvent"};
    for (const char* ability : abilities)
        if (std::strcmp(text, ability) == 0) return 1;
    // In VST, -1 is a definite no, where 0 would mean "don't know".
    return -1;
}

namespace {

bool describe_pin(VstInt32 index, int count, const char* direction, const char* short_prefix,
                  VstPinProperties* pin)
{
    if (index < 0 || index >= count) return false;
    std::snprintf(pin->label, sizeof pin->label, "%s %s #%d", plugin_name(), direction, static_cast<int>(index));
    char short_label[16];
    std::snprintf(short_label, sizeof short_label, "%s%d", short_prefix, static_cast<int>(index));
    copy_text(pin->shortLabel, short_label, sizeof pin->shortLabel - 1);
    // The stereo flag needs exactly two channels, and then both pins carry it; with one or four
    // channels no pin does.
    pin->flags = kVstPinIsActive | (count == 2 ? kVstPinIsStereo : 0);
    return true;
}

}  // namespace

bool VSTWrapper::getInputProperties(VstInt32 index, VstPinProperties* pin)
{
    return describe_pin(index, plugin->dsp[0]->getNumInputs(), "input", "In", pin);
}

bool VSTWrapper::getOutputProperties(VstInt32 index, VstPinProperties* pin)
{
    return describe_pin(index, plugin->dsp[0]->getNumOutputs(), "output", "Out", pin);
}

bool VSTWrapper::getEffectName(char* text)
{
    copy_text(text, plugin_name(), 32);
    return true;
}

bool VSTWrapper::getVendorString(char* text)
{
    copy_text(text, VSTPlugin::meta_get("author", ""), 64);
    return true;
}

bool VSTWrapper::getProductString(char* text)
{
    copy_text(text, VSTPlugin::meta_get("description", ""), 64);
    return true;
}

VstInt32 VSTWrapper::getVendorVersion()
{
    // Thousandths of the version number, so "1.25" gives 1250; text that does not start with a
    // number gives 0.
    return truncate_to_int(std::atof(VSTPlugin::meta_get("version", "0.0")) * 1000.0);
}
