// Base of a VST 2.4 plug-in object: owns the AEffect descriptor the host
// holds, routes the host's requests to virtual operations and makes the
// base calls back to the host.
#pragma once

#include "vst_editor.h"
#include "vst_interface.h"

class AudioEffect {
public:
    // Fills the descriptor with the classic defaults: 1 input, 2 outputs
    // (a derived plug-in states its own counts), no flags, unique ID 'NoEf',
    // version 1. The host callback may be null; every call back checks it.
    // [main-thread] from the entry point
    AudioEffect(audioMasterCallback host, VstInt32 programs, VstInt32 params);
    // Reached from effClose, which deletes the instance.
    virtual ~AudioEffect() = default;

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Maps one host request onto the operations below; unknown requests and
    // null host buffers answer 0. Any host thread, under each request's rule;
    // effClose deletes this object before returning.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt);

    // The descriptor handed to the host; lives as long as this object.
    AEffect* getAeffect() { return &cEffect; }

    // [main-thread] before the host first processes: descriptor set-up
    void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    // The editor the effEdit* requests go to, which outlives every request
    // (null: none, and no editor flag).
    void setEditor(VstEditor* editor)
    {
        cEditor = editor;
        setFlag(effFlagsHasEditor, editor != nullptr);
    }
    VstEditor* getEditor() const { return cEditor; }

    // [any-thread]
    float getSampleRate() const { return sampleRate; }
    VstInt32 getBlockSize() const { return blockSize; }

    // Interface version of the host (audioMasterVersion); 1, the oldest, when
    // there is no host or it does not answer. [main-thread]
    VstInt32 getMasterVersion();

    // [main-thread] from the editor: a person's edit of a parameter, one
    // gesture: beginEdit, then setParameterAutomated (the value set, and
    // told to the host) for each value, then endEdit.
    bool beginEdit(VstInt32 index) { return callHost(audioMasterBeginEdit, index) != 0; }
    void setParameterAutomated(VstInt32 index, float value)
    {
        setParameter(index, value);
        callHost(audioMasterAutomate, index, 0, nullptr, value);
    }
    bool endEdit(VstInt32 index) { return callHost(audioMasterEndEdit, index) != 0; }

    // ---- operations a plug-in overrides ----

    // [main-thread] never while processing
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    // [main-thread] never while processing; stores the rate getSampleRate returns
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    // [main-thread] never while processing; frames, the largest block the host will pass
    virtual void setBlockSize(VstInt32 frames) { blockSize = frames; }

    // [audio-thread] while processing
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    // Never called by a host: effFlagsCanDoubleReplacing is not set.
    virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/,
                                        VstInt32 /*sampleFrames*/) {}

    // Normalised 0 .. 1. any thread, also during processing
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
    virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }

    // [main-thread] Only numbers below numPrograms reach setProgram.
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual void setProgramName(char* /*name*/) {}
    // Text arguments are host buffers, never null here.
    virtual void getProgramName(char* name) { name[0] = '\0'; }
    virtual void getParameterLabel(VstInt32 /*index*/, char* label) { label[0] = '\0'; }
    virtual void getParameterDisplay(VstInt32 /*index*/, char* text) { text[0] = '\0'; }
    virtual void getParameterName(VstInt32 /*index*/, char* text) { text[0] = '\0'; }

    // Whole state as one block of bytes owned by the plug-in; answers its size.
    // [main-thread] never while processing
    virtual VstInt32 getChunk(void** /*data*/, bool /*isPreset*/ = false) { return 0; }
    virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/ = false) {
        return 0;
    }

protected:
    // Calls the host, or answers 0 without one.
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    void setFlag(VstInt32 flag, bool state) {
        cEffect.flags = state ? (cEffect.flags | flag) : (cEffect.flags & ~flag);
    }

    audioMasterCallback audioMaster;
    float sampleRate = 44100.0f;  // Hz
    VstInt32 blockSize = 1024;    // frames
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram = 0;
    AEffect cEffect{};
    VstEditor* cEditor = nullptr;
};
