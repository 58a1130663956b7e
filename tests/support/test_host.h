#pragma once

// The host side of whole-module tests, benchmarks and fuzz targets: loads a
// built module with dlopen, creates an instance through its exported entry
// point with the caller's host callback, and then talks to the instance only
// through its descriptor, as a workstation does.

#include <dlfcn.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "vst_event_list.h"
#include "vst_interface.h"

class TestHost {
public:
    using Entry = AEffect* (*)(audioMasterCallback);

    // Null when the module or the symbol is missing. The library stays loaded
    // for the process: instances may outlive any one host.
    static Entry entry(const char* module, const char* symbol = "VSTPluginMain")
    {
        void* library = dlopen(module, RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<Entry>(dlsym(library, symbol)) : nullptr;
    }

    // A host without state: it speaks version 2.4 and answers 0 to the rest.
    static VstIntPtr answer(VstInt32 opcode) { return opcode == audioMasterVersion ? kVstVersion : 0; }
    static VstIntPtr plain_callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
    {
        return answer(opcode);
    }

    // No instance (effect null) when the entry point is null or refuses.
    explicit TestHost(Entry entry_point, audioMasterCallback callback = plain_callback)
        : effect(entry_point ? entry_point(callback) : nullptr)
    {
    }
    explicit TestHost(const char* module, audioMasterCallback callback = plain_callback)
        : TestHost(entry(module), callback)
    {
    }
    // An instance created some other way, closed by this host all the same.
    explicit TestHost(AEffect* instance) : effect(instance) {}
    ~TestHost()
    {
        if (effect) dispatch(effClose);
    }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // Switches processing on at `rate`; a max_block of 0 announces no block size.
    void resume(float rate = 48000.0f, VstInt32 max_block = 0)
    {
        dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        if (max_block > 0) dispatch(effSetBlockSize, 0, max_block);
        dispatch(effMainsChanged, 0, 1);
    }
    void suspend() { dispatch(effMainsChanged, 0, 0); }

    // Renders frames into left and right, replacing their contents; within
    // their capacity, without allocating.
    void render(std::vector<float>& left, std::vector<float>& right, VstInt32 frames)
    {
        left.assign(static_cast<size_t>(frames), 0.0f);
        right.assign(static_cast<size_t>(frames), 0.0f);
        float* outputs[2] = {left.data(), right.data()};
        effect->processReplacing(effect, nullptr, outputs, frames);
    }

    // One processing call with the test's own channel lists; an input may be
    // an output's buffer, as some hosts pass them.
    void process(float** inputs, float** outputs, VstInt32 frames)
    {
        effect->processReplacing(effect, inputs, outputs, frames);
    }

    VstIntPtr send(VstEventList& events) { return dispatch(effProcessEvents, 0, 0, events.events()); }

    float get(VstInt32 index) { return effect->getParameter(effect, index); }
    void set(VstInt32 index, float value) { effect->setParameter(effect, index, value); }
    bool type_in(VstInt32 index, const char* value)
    {
        return dispatch(effString2Parameter, index, 0, const_cast<char*>(value)) != 0;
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

    AEffect* effect;
};

// The callback of a host running at Rate Hz, which says so when asked.
template <VstIntPtr Rate>
VstIntPtr host_at_rate(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterGetSampleRate ? Rate : TestHost::answer(opcode);
}
