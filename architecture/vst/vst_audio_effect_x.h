// The VST 2.x extension of the plug-in base: events, pins, names,
// capabilities and the display refresh request.
#pragma once

#include "vst_audio_effect.h"

class AudioEffectX : public AudioEffect {
public:
    // [main-thread] from the entry point
    AudioEffectX(audioMasterCallback host, VstInt32 programs, VstInt32 params)
        : AudioEffect(host, programs, params) {}

    // Adds the 2.x requests; everything else goes to AudioEffect::dispatcher.
    // A null host pointer answers 0, except for effString2Parameter, where
    // null text is the host asking whether text entry is supported.
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) override;

    // [main-thread] before the host first processes
    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }

    // Asks the host to re-read parameters and names (audioMasterUpdateDisplay);
    // answers whether the host acknowledged. false without a host. any thread
    bool updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }

    // ---- operations a plug-in overrides ----

    // The host's event list for the coming block; answers 1 when events were
    // taken. [audio-thread] before the block's processReplacing
    virtual VstInt32 processEvents(VstEvents* /*events*/) { return 0; }

    // [main-thread]
    virtual bool canParameterBeAutomated(VstInt32 /*index*/) { return true; }
    // text is null when the host only asks whether text entry is supported.
    virtual bool string2parameter(VstInt32 /*index*/, char* /*text*/) { return false; }
    virtual bool getParameterProperties(VstInt32 /*index*/, VstParameterProperties* /*p*/) {
        return false;
    }
    virtual bool getProgramNameIndexed(VstInt32 /*category*/, VstInt32 /*index*/,
                                       char* /*text*/) {
        return false;
    }
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }

    // [main-thread] Pin and text arguments are host buffers, never null here.
    virtual bool getInputProperties(VstInt32 /*index*/, VstPinProperties* /*properties*/) {
        return false;
    }
    virtual bool getOutputProperties(VstInt32 /*index*/, VstPinProperties* /*properties*/) {
        return false;
    }
    virtual bool getEffectName(char* /*name*/) { return false; }
    virtual bool getVendorString(char* /*text*/) { return false; }
    virtual bool getProductString(char* /*text*/) { return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    // 1 can, -1 cannot, 0 don't know.
    virtual VstInt32 canDo(char* /*text*/) { return 0; }
    virtual VstPlugCategory getPlugCategory() {
        return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
    }
    virtual VstInt32 getVstVersion() { return kVstVersion; }
    // Frames of output after the input falls silent; 0 is "not stated".
    virtual VstInt32 getTailSize() { return 0; }
    virtual VstInt32 getNumMidiInputChannels() { return 0; }
    virtual VstInt32 getNumMidiOutputChannels() { return 0; }

    // [main-thread] around a run of processing calls
    virtual VstInt32 startProcess() { return 0; }
    virtual VstInt32 stopProcess() { return 0; }
};
