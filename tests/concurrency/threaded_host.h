#pragma once

// A host for tests that call one instance from several threads: loads a
// built module with dlopen and creates instances through its entry point.
// Its callback keeps no state but atomic counters, so that any data race a
// sanitizer reports is the plug-in's.

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "vst_interface.h"

class ThreadedHost {
public:
    using Entry = AEffect* (*)(audioMasterCallback);

    static std::atomic<long>& display_updates()
    {
        static std::atomic<long> count{0};
        return count;
    }

    static VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
    {
        if (opcode == audioMasterUpdateDisplay) display_updates().fetch_add(1, std::memory_order_relaxed);
        return opcode == audioMasterVersion ? 2400 : 0;
    }

    // The module's entry point; the library stays loaded for the process.
    static Entry entry(const char* module)
    {
        void* library = dlopen(module, RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain")) : nullptr;
    }

    explicit ThreadedHost(Entry entry_point) : effect(entry_point ? entry_point(callback) : nullptr) {}
    ~ThreadedHost()
    {
        if (effect) dispatch(effClose);
    }
    ThreadedHost(const ThreadedHost&) = delete;
    ThreadedHost& operator=(const ThreadedHost&) = delete;

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // main thread, never while processing
    void start(float rate)
    {
        dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        dispatch(effMainsChanged, 0, 1);
    }

    // audio thread: the block's events, then the block. Answers the number of
    // samples that were not finite.
    int block(std::vector<VstMidiEvent>& midi, std::vector<float>& left, std::vector<float>& right)
    {
        std::vector<unsigned char> storage(offsetof(VstEvents, events) + midi.size() * sizeof(VstEvent*));
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = static_cast<VstInt32>(midi.size());
        for (size_t i = 0; i < midi.size(); ++i) vstEventList(list)[i] = reinterpret_cast<VstEvent*>(&midi[i]);
        dispatch(effProcessEvents, 0, 0, list);
        float* outputs[2] = {left.data(), right.data()};
        effect->processReplacing(effect, nullptr, outputs, static_cast<VstInt32>(left.size()));
        int non_finite = 0;
        for (const auto* channel : {&left, &right})
            for (float x : *channel) non_finite += std::isfinite(x) ? 0 : 1;
        return non_finite;
    }

    static VstMidiEvent midi(unsigned char status, unsigned char data1, unsigned char data2)
    {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof(VstMidiEvent);
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(data1);
        event.midiData[2] = static_cast<char>(data2);
        return event;
    }

    AEffect* effect;
};
