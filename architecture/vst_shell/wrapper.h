#pragma once

#include <memory>

#include "event_queue.h"
#include "instrument.h"
#include "vst_audio_effect_x.h"

// The plug-in object a host drives: the VST 2.4 requests translated into
// calls of one instrument: the program "Default" and, but for the original
// module, one program per factory sound; its state as one chunk. Events
// take effect at their deltaFrames in the next processing call, or, for the
// original module, when they are handed over.
class VSTWrapper : public AudioEffectX {
public:
    std::unique_ptr<Instrument> instrument;
    EventQueue queue;
    char program_name[25];
    float* progdata;  // the stored program, also the chunk handed out
    // The window, or null; declared after the instrument it shows, so that
    // it goes first.
    std::unique_ptr<VstEditor> editor;

    // [main-thread] from the entry point
    explicit VSTWrapper(audioMasterCallback host);
    ~VSTWrapper() override;

    // [main-thread] never while processing
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(VstInt32 frames) override;

    // [audio-thread] while processing
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
    VstInt32 processEvents(VstEvents* events) override;

    // [any-thread] one atomic store, picked up at the next block
    void setParameter(VstInt32 index, float value) override;
    bool string2parameter(VstInt32 index, char* text) override;
    // [any-thread]
    float getParameter(VstInt32 index) override;
    void getParameterLabel(VstInt32 index, char* text) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    // [any-thread] false for output controls (meters, which only the
    // generator writes) and for indices that are not parameters
    bool canParameterBeAutomated(VstInt32 index) override;

    // [main-thread] one program or chunk call at a time, never on the audio
    // thread; the values reach the sound at the next block
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 size, bool isPreset) override;

    // [any-thread]
    bool getInputProperties(VstInt32 index, VstPinProperties* pin) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* pin) override;
    VstInt32 getNumMidiInputChannels() override { return instrument->takes_midi() ? 16 : 0; }
    VstInt32 getNumMidiOutputChannels() override { return 0; }
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstPlugCategory getPlugCategory() override;
    VstInt32 canDo(char* text) override;

    // [main-thread] from the entry point: the editor the host may open
    // (null: none, and no editor flag).
    void attach_editor(std::unique_ptr<VstEditor> window);

    // "Default", then the factory sounds (none for the original module).
    static VstInt32 program_count();

private:
    VstInt32 chunk_bytes() const { return static_cast<VstInt32>(instrument->state_size()); }
};

AudioEffect* createEffectInstance(audioMasterCallback host);

// The editor of a module: its window (wrapper_editor.cpp) or none
// (wrapper_without_editor.cpp), whichever the module is linked with.
// [main-thread] from the entry point
std::unique_ptr<VstEditor> make_vst_editor(VSTWrapper& plugin);

// Whether the VST module answers as the plug-in's original module: its
// events take effect when the host hands them over (at the next block's
// first frame, not at their deltaFrames), it names no plug-in category of
// its own and its vendor version is the decimal number at the start of its
// "version" times 1000. Bound when the plug-in is built.
bool vst_original_module();

// "major.minor.micro" as one number that grows with every release:
// major * 1000000 + minor * 1000 + micro, each part limited to 0 .. 999
// (major to 0 .. 2146); missing parts count as 0.
VstInt32 vst_version_number(const char* version);
