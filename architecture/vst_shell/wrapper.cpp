/*
 * Adapts one Instrument to the VST 2 calls a host makes. Events arriving in processEvents wait in
 * the queue until processReplacing renders them with the next block. Sample rate and block size
 * are stored in the base and forwarded to the instrument, and resume reads them back from the
 * base. Several answers depend on vst_original_module(), which selects a second behaviour for
 * event timing, version and category.
 */
#include "wrapper.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "fatal_check.h"
#include "host_text.h"
#include "plugin_id.h"

AudioEffect* createEffectInstance(audioMasterCallback host)
{
    return new VSTWrapper(host);
}

// The queue is constructed from *instrument, so instrument has to be initialised first; member
// declaration order decides that, not the order written here.
VSTWrapper::VSTWrapper(audioMasterCallback host)
    : AudioEffectX(host, program_count(), Instrument::declared_parameter_count()),
      instrument(std::make_unique<Instrument>(getSampleRate())),
      queue(*instrument)
{
    if (host) {
        setNumInputs(instrument->num_inputs());
        setNumOutputs(instrument->num_outputs());
        canProcessReplacing(true);
        // A plug-in without controls has no state to hand out.
        programsAreChunks(instrument->state_size() > 0);
        if (instrument->has_voices()) isSynth(true);
        setUniqueID(plugin_unique_id(Instrument::name()));
    }
    curProgram = 0;
    copy_text(program_name, "Default", 24);

    // state_size() is in bytes: 12 bytes make 3 floats.
    const size_t floats = instrument->state_size() / sizeof(float);
    progdata = static_cast<float*>(std::calloc(floats, sizeof(float)));
    // calloc may return null for a zero count, so null counts as a failure only when there is
    // state to hold.
    ORVEK_CHECK(floats == 0 || progdata);
    instrument->save_state(progdata);
}

VSTWrapper::~VSTWrapper()
{
    // Pairs with the constructor's calloc, so delete would be wrong here.
    std::free(progdata);
}

void VSTWrapper::attach_editor(std::unique_ptr<VstEditor> window)
{
    editor = std::move(window);
    // The base receives a plain pointer while this object keeps ownership, so the window is stored
    // before it is registered.
    setEditor(editor.get());
}

void VSTWrapper::suspend()
{
    instrument->deactivate();
}

void VSTWrapper::resume()
{
    instrument->activate(getSampleRate(), getBlockSize());
}

void VSTWrapper::setSampleRate(float rate)
{
    AudioEffectX::setSampleRate(rate);
    instrument->set_rate(rate);
}

void VSTWrapper::setBlockSize(VstInt32 frames)
{
    AudioEffectX::setBlockSize(frames);
    instrument->set_max_block(frames);
}

void VSTWrapper::processReplacing(float** inputs, float** outputs, VstInt32 frames)
{
    if (queue.render(frames, inputs, outputs)) updateDisplay();
}

VstInt32 VSTWrapper::processEvents(VstEvents* events)
{
    // A null list is still answered with 1, as if events were taken.
    if (!events) return 1;
    VstEvent* const* const list = vstEventList(events);
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (!event) continue;
        if (event->type == kVstMidiType) {
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
            // All four midiData bytes are passed, whatever the message's real length.
            queue.add_midi(midi->deltaFrames, reinterpret_cast<const unsigned char*>(midi->midiData), 4);
        } else if (event->type == kVstSysExType) {
            const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
            queue.add_sysex(sysex->deltaFrames, reinterpret_cast<const unsigned char*>(sysex->sysexDump),
                            sysex->dumpBytes);
        } else {
            instrument->report_unknown_event(static_cast<int>(event->type));
        }
    }
    // In this mode the events are applied in a zero-frame call, so the next render finds the queue
    // empty and their frame offsets no longer place them within the block.
    if (vst_original_module()) queue.apply_now();
    return 1;
}

VstInt32 VSTWrapper::canDo(char* text)
{
    if (!text || !instrument->takes_midi()) return -1;
    static const char* const abilities[] = {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstSysexEvent"};
    for (const char* ability : abilities)
        if (std::strcmp(text, ability) == 0) return 1;
    // Unknown text gets -1 as well; the base's 0 for "don't know" is not used.
    return -1;
}

namespace {

bool describe_pin(VstInt32 index, int count, const char* direction, const char* short_prefix,
                  VstPinProperties* pin)
{
    if (index < 0 || index >= count) return false;
    std::snprintf(pin->label, sizeof pin->label, "%s %s #%d", Instrument::name(), direction,
                  static_cast<int>(index));
    // Built at full length first, then cut to the smaller field: output 1 becomes "Out1".
    char short_label[16];
    std::snprintf(short_label, sizeof short_label, "%s%d", short_prefix, static_cast<int>(index));
    copy_text(pin->shortLabel, short_label, sizeof pin->shortLabel - 1);
    pin->flags = kVstPinIsActive | (count == 2 ? kVstPinIsStereo : 0);
    return true;
}

}  // namespace

bool VSTWrapper::getInputProperties(VstInt32 index, VstPinProperties* pin)
{
    return describe_pin(index, instrument->num_inputs(), "input", "In", pin);
}

bool VSTWrapper::getOutputProperties(VstInt32 index, VstPinProperties* pin)
{
    return describe_pin(index, instrument->num_outputs(), "output", "Out", pin);
}

bool VSTWrapper::getEffectName(char* text)
{
    copy_text(text, Instrument::name(), 32);
    return true;
}

bool VSTWrapper::getVendorString(char* text)
{
    copy_text(text, Instrument::vendor(), 64);
    return true;
}

bool VSTWrapper::getProductString(char* text)
{
    copy_text(text, Instrument::product(), 64);
    return true;
}

VstInt32 VSTWrapper::getVendorVersion()
{
    // Reads the version as one decimal number: "1.25" gives 1250, whereas vst_version_number makes
    // it 1025000.
    if (vst_original_module()) return truncate_to_int(std::atof(Instrument::version()) * 1000.0);
    return vst_version_number(Instrument::version());
}

VstPlugCategory VSTWrapper::getPlugCategory()
{
    // The base decides by the synth flag, which the constructor sets only for an instrument with
    // voices; without it the category is unknown.
    if (vst_original_module()) return AudioEffectX::getPlugCategory();
    return instrument->is_effect() ? kPlugCategEffect : kPlugCategSynth;
}

// Packs up to three dotted numbers into one integer, three decimal digits each for minor and
// micro: "2.10.3" gives 2010003. Parsing stops at the first part that is missing or negative,
// leaving the rest 0, so "1.x" gives 1000000; null reads as empty text and gives 0.
VstInt32 vst_version_number(const char* version)
{
    long parts[3] = {0, 0, 0};
    const char* at = version ? version : "";
    for (long& part : parts) {
        char* end = nullptr;
        const long read = std::strtol(at, &end, 10);
        if (end == at || read < 0) break;
        part = read;
        if (*end != '.') break;
        at = end + 1;
    }
    // The caps keep parts from spilling into each other and the sum within 32 bits: the largest
    // result is 2146999999, below 2147483647.
    const long major = std::min(parts[0], 2146L), minor = std::min(parts[1], 999L), micro = std::min(parts[2], 999L);
    return static_cast<VstInt32>(major * 1000000 + minor * 1000 + micro);
}
