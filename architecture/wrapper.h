#pragma once

#include "engine.h"
#include "vst_audio_effect_x.h"

// The plug-in object a host drives: one engine, one program, its state as one
// chunk. Host parameter and chunk calls may come from a thread other than
// processing; each control change is one atomic 32-bit store that the next
// block picks up.
class VSTWrapper : public AudioEffectX {
public:
    VSTPlugin* plugin;
    char program_name[25];
    float* progdata;  // the stored program, also the chunk handed out

    // main thread, from the entry point
    explicit VSTWrapper(audioMasterCallback host);
    ~VSTWrapper() override;

    // main thread, never while processing
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;

    // audio thread, while processing
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
    VstInt32 processEvents(VstEvents* events) override;

    // any thread; one atomic store, picked up at the next block
    void setParameter(VstInt32 index, float value) override;
    bool string2parameter(VstInt32 index, char* text) override;
    // any thread
    float getParameter(VstInt32 index) override;
    void getParameterLabel(VstInt32 index, char* text) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;

    // any thread but the audio thread, one program or chunk call at a time;
    // the values reach the sound at the next block
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 size, bool isPreset) override;

    // any thread
    bool getInputProperties(VstInt32 index, VstPinProperties* pin) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* pin) override;
    VstInt32 getNumMidiInputChannels() override { return 16; }
    VstInt32 getNumMidiOutputChannels() override { return 0; }
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;

private:
    int32_t port_count() const { return plugin->ui[0]->port_count; }
    bool has_voices() const { return plugin->voice_limit > 0; }
    bool has_tuning_parameter() const;
    int32_t chunk_floats() const { return port_count() + (has_voices() ? 2 : 0); }
    // The element of control parameter index, checked against the tables.
    const ui_elem_record_t& control(VstInt32 index) const;
    void fill_progdata();
    // Selects tuning t: shown at once, applied to the voices by the next block.
    void select_tuning(int t);
};

AudioEffect* createEffectInstance(audioMasterCallback host);
