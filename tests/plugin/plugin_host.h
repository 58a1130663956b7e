#pragma once

// A minimal host for whole-plug-in tests: loads a built module with dlopen,
// creates an instance through its exported entry point and talks to it only
// through the descriptor, as a workstation does.

#include <dlfcn.h>

#include <string>
#include <vector>

#include "vst_interface.h"

class PluginHost {
public:
    // Opcodes the plug-in sent to the host, in order.
    static std::vector<VstInt32>& host_calls()
    {
        static std::vector<VstInt32> calls;
        return calls;
    }
    static VstIntPtr host_version;  // answer to audioMasterVersion

    static VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
    {
        host_calls().push_back(opcode);
        return opcode == audioMasterVersion ? host_version : 0;
    }

    using Entry = AEffect* (*)(audioMasterCallback);

    static Entry entry(const char* module, const char* symbol = "VSTPluginMain")
    {
        void* library = dlopen(module, RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        return reinterpret_cast<Entry>(dlsym(library, symbol));
    }

    explicit PluginHost(const char* module) { effect = entry(module)(callback); }
    ~PluginHost()
    {
        if (effect) dispatch(effClose);
    }
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    std::string text(VstInt32 opcode, VstInt32 index = 0)
    {
        char buffer[256];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        dispatch(opcode, index, 0, buffer);
        return buffer;
    }
    std::string name(VstInt32 index) { return text(effGetParamName, index); }
    std::string label(VstInt32 index) { return text(effGetParamLabel, index); }
    std::string display(VstInt32 index) { return text(effGetParamDisplay, index); }

    float get(VstInt32 index) { return effect->getParameter(effect, index); }
    void set(VstInt32 index, float value) { effect->setParameter(effect, index, value); }
    bool type_in(VstInt32 index, const char* value)
    {
        return dispatch(effString2Parameter, index, 0, const_cast<char*>(value)) != 0;
    }

    std::vector<unsigned char> chunk()
    {
        void* data = nullptr;
        const VstIntPtr size = dispatch(effGetChunk, 0, 0, &data);
        const auto* bytes = static_cast<const unsigned char*>(data);
        return std::vector<unsigned char>(bytes, bytes + size);
    }
    VstIntPtr set_chunk(std::vector<unsigned char> bytes)
    {
        return dispatch(effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()), bytes.data());
    }

    void resume(float rate = 48000.0f)
    {
        dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        dispatch(effMainsChanged, 0, 1);
    }
    void suspend() { dispatch(effMainsChanged, 0, 0); }

    // Renders frames into left and right (replacing their contents).
    void render(std::vector<float>& left, std::vector<float>& right, int frames)
    {
        left.assign(static_cast<size_t>(frames), 0.0f);
        right.assign(static_cast<size_t>(frames), 0.0f);
        float* outputs[2] = {left.data(), right.data()};
        effect->processReplacing(effect, nullptr, outputs, frames);
    }

    // Delivers a list of events of any kinds.
    void send(std::vector<VstEvent*> list)
    {
        std::vector<char> storage(sizeof(VstEvents) + list.size() * sizeof(VstEvent*));
        auto* events = reinterpret_cast<VstEvents*>(storage.data());
        events->numEvents = static_cast<VstInt32>(list.size());
        for (size_t i = 0; i < list.size(); ++i) vstEventList(events)[i] = list[i];
        dispatch(effProcessEvents, 0, 0, events);
    }
    void midi(unsigned char status, unsigned char data1, unsigned char data2)
    {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof(VstMidiEvent);
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(data1);
        event.midiData[2] = static_cast<char>(data2);
        send({reinterpret_cast<VstEvent*>(&event)});
    }

    AEffect* effect = nullptr;
};

inline VstIntPtr PluginHost::host_version = 2400;
