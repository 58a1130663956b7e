#pragma once

// The host of the plug-in fuzz targets: an in-process host that creates an
// instance with the module's factory and then talks to it only through the
// descriptor, as a workstation does. The engine stays in reach for the voice
// record's invariants.
//
// Every host buffer is a heap block of exactly the size the host promises,
// so the sanitizer sees any access past it.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "test_host.h"
#include "tuning_home.h"
#include "voice_invariants.h"
#include "vst_event_list.h"
#include "vst_interface.h"
#include "wrapper.h"

namespace fuzz {

// A heap copy of exactly `bytes`, so that a read past them is caught.
class ExactBuffer {
public:
    explicit ExactBuffer(const std::vector<unsigned char>& bytes) : size_(bytes.size())
    {
        data_.reset(new unsigned char[std::max<size_t>(size_, 1)]);
        if (size_) std::memcpy(data_.get(), bytes.data(), size_);
    }
    unsigned char* data() { return data_.get(); }
    size_t size() const { return size_; }

private:
    std::unique_ptr<unsigned char[]> data_;
    size_t size_;
};

// Rates a host may run at; the first two are the usual ones.
constexpr float sample_rates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f, 192000.0f, 8000.0f, 1.0f, 384000.0f};

// The largest block a fuzz target renders, as the host announces it.
constexpr VstInt32 max_block = 1024;

// Its own render, chunk and set_chunk replace the test host's: they pass
// exactly-sized buffers and check what comes back.
class Host : public TestHost {
public:
    Host() : TestHost(create())
    {
        outputs_ = effect->numOutputs;
        inputs_ = effect->numInputs;
    }

    // The handshake of the entry point, then its factory.
    static AEffect* create()
    {
        if (plain_callback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) fault("host version");
        AudioEffect* object = createEffectInstance(plain_callback);
        if (!object) fault("no instance");
        AEffect* instance = object->getAeffect();
        if (instance->magic != kEffectMagic) fault("descriptor magic");
        return instance;
    }

    // Switches processing on at `rate`, remembered for the level check.
    void resume(float rate, VstInt32 largest_block)
    {
        rate_ = rate;
        TestHost::resume(rate, largest_block);
    }

    VSTWrapper& wrapper() const
    {
        return *static_cast<VSTWrapper*>(static_cast<AudioEffect*>(effect->object));
    }
    const VSTPlugin& engine() const { return wrapper().instrument->engine_state(); }
    bool has_voices() const { return engine().voice_limit > 0; }
    VstInt32 parameters() const { return effect->numParams; }
    VstInt32 port_count() const { return engine().ui[0]->port_count; }

    // One block: the pending events, then processReplacing into buffers of
    // exactly `frames` samples that start out as NaN, so that a sample the
    // plug-in leaves unwritten is caught as well as one it writes non-finite.
    void render(int frames)
    {
        deliver();
        std::vector<std::unique_ptr<float[]>> in(static_cast<size_t>(std::max(inputs_, 0)));
        std::vector<std::unique_ptr<float[]>> out(static_cast<size_t>(std::max(outputs_, 0)));
        std::vector<float*> in_ptrs, out_ptrs;
        const size_t n = static_cast<size_t>(std::max(frames, 1));
        for (auto& buffer : in) {
            buffer.reset(new float[n]());
            in_ptrs.push_back(buffer.get());
        }
        for (auto& buffer : out) {
            buffer.reset(new float[n]);
            std::fill(buffer.get(), buffer.get() + n, std::numeric_limits<float>::quiet_NaN());
            out_ptrs.push_back(buffer.get());
        }
        effect->processReplacing(effect, in_ptrs.empty() ? nullptr : in_ptrs.data(), out_ptrs.data(), frames);
        for (size_t c = 0; c < out.size(); ++c)
            for (int s = 0; s < frames; ++s) {
                const float sample = out[c][static_cast<size_t>(s)];
                const bool too_loud = fuzz::has_level_bound(rate_) && std::fabs(sample) > fuzz::loudest_in_range;
                if (!std::isfinite(sample) || too_loud)
                    fault("output %zu sample %d of %d is %g", c, s, frames, static_cast<double>(sample));
            }
        check_voices("after a block");
    }

    VstEventList& events() { return pending_; }
    // Hands the pending events over, as the host does before a block.
    void deliver()
    {
        if (pending_.empty()) return;
        if (send(pending_) != 1) fault("processEvents did not answer 1");
        pending_.clear();
        check_voices("after processEvents");
    }

    void check_voices(const char* when) const
    {
        if (!has_voices()) return;
        const std::string faults = voice_record_faults(engine());
        if (!faults.empty()) fault("voice record %s: %s", when, faults.c_str());
    }

    // Every query a host makes to show the plug-in, on every parameter index
    // around the list and the extremes, into buffers of the sizes promised.
    void query_all()
    {
        const VstInt32 count = parameters();
        const VstInt32 extremes[] = {INT32_MIN, -1, count, count + 1, INT32_MAX};
        for (VstInt32 index = 0; index < count; ++index) query_parameter(index, true);
        for (VstInt32 index : extremes) query_parameter(index, false);

        text_query(effGetEffectName, 0, 33);
        text_query(effGetVendorString, 0, 65);
        text_query(effGetProductString, 0, 65);
        text_query(effGetProgramName, 0, 25);
        for (VstInt32 index : {-1, 0, 1}) text_query(effGetProgramNameIndexed, index, 25);
        for (VstInt32 pin : {-1, 0, 1, 2}) {
            auto properties = std::make_unique<VstPinProperties>();
            dispatch(effGetInputProperties, pin, 0, properties.get());
            dispatch(effGetOutputProperties, pin, 0, properties.get());
            if (!std::memchr(properties->label, 0, sizeof properties->label)) fault("pin label unterminated");
        }
        dispatch(effGetVendorVersion);
        dispatch(effGetPlugCategory);
        dispatch(effGetNumMidiInputChannels);
        dispatch(effGetNumMidiOutputChannels);
    }

    void query_parameter(VstInt32 index, bool present)
    {
        text_query(effGetParamName, index, 33);
        text_query(effGetParamLabel, index, 33);
        text_query(effGetParamDisplay, index, 33);
        // A control's value always reads within 0 .. 1; polyphony and tuning
        // follow what the host set, which may lie outside when the host did.
        const float value = effect->getParameter(effect, index);
        const bool control = index >= 0 && index < port_count();
        if (!std::isfinite(value)) fault("getParameter(%d) = %g", index, double{value});
        if (control && !(value >= 0.0f && value <= 1.0f)) fault("getParameter(%d) = %g", index, double{value});
        if (!present && value != 0.0f) fault("getParameter(%d) of no parameter = %g", index, double{value});
    }

    // A text query into a heap buffer of `size` bytes, which must come back
    // terminated (a program name only when one was given).
    void text_query(VstInt32 opcode, VstInt32 index, size_t size)
    {
        std::unique_ptr<char[]> text(new char[size]);
        std::memset(text.get(), '#', size);
        const VstIntPtr answer = dispatch(opcode, index, 0, text.get());
        if (opcode == effGetProgramNameIndexed && answer == 0) return;
        if (!std::memchr(text.get(), 0, size)) fault("opcode %d index %d: text unterminated", opcode, index);
    }

    std::vector<unsigned char> chunk()
    {
        void* data = nullptr;
        const VstIntPtr size = dispatch(effGetChunk, 0, 0, &data);
        if (size < 0 || (size > 0 && !data)) fault("getChunk answered %ld", static_cast<long>(size));
        const auto* bytes = static_cast<const unsigned char*>(data);
        return std::vector<unsigned char>(bytes, bytes + size);
    }
    void set_chunk(const std::vector<unsigned char>& bytes)
    {
        ExactBuffer copy(bytes);
        dispatch(effSetChunk, 0, static_cast<VstIntPtr>(copy.size()), copy.data());
    }

private:
    VstInt32 inputs_ = 0;
    VstInt32 outputs_ = 0;
    float rate_ = 0.0f;
    VstEventList pending_;
};

// Note-ons on two channels, so that a polyphonic plug-in has voices sounding
// (and one stolen) when parameters or a chunk change under them.
inline void play_chord(Host& host)
{
    for (int note : {60, 64, 67, 72, 76}) host.events().midi(0x90, static_cast<unsigned char>(note), 100);
    for (int note : {48, 55, 62, 69, 81}) host.events().midi(0x91, static_cast<unsigned char>(note), 127);
}

// Three tuning files for the process, found through ORVEK_HOME by the first
// polyphonic instance, so that the "tuning" parameter exists; removed at exit.
// Call once, from LLVMFuzzerInitialize.
inline void make_tuning_directory()
{
    // 2-byte form, non-real-time, channel 0, a different offset per pitch class.
    std::vector<unsigned char> fine = {0xF0, 0x7E, 0x10, 0x08, 0x09, 0x00, 0x00, 0x01};
    for (unsigned char i = 0; i < 12; ++i) {
        fine.push_back(static_cast<unsigned char>(0x38 + i));
        fine.push_back(static_cast<unsigned char>(i * 10));
    }
    fine.push_back(0xF7);
    // 1-byte form with every tuning byte at its extreme, channels 14 and 15.
    std::vector<unsigned char> wide = {0xF0, 0x7F, 0x7F, 0x08, 0x08, 0x03, 0x00, 0x00};
    for (int i = 0; i < 12; ++i) wide.push_back(i % 2 ? 0x00 : 0x7F);
    wide.push_back(0xF7);

    // 1-byte form, real-time, every channel, +10 cents.
    static const TuningHome home({{"cents", octave_tuning_message(10)}, {"fine", fine}, {"wide", wide}});
}

}  // namespace fuzz
