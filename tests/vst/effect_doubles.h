// Test doubles for the interface layer: a recording host callback, an
// effect that keeps every base default, and a mock that sees every override.
#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "vst_audio_effect_x.h"

namespace vst_test {

// Tests use these doubles to stand on both sides of the interface. Calls from an effect to its
// host arrive in recordingHost, which appends a HostCall to one shared vector and returns one
// shared answer. Calls from host to effect go through hostDispatch into a PlainEffect or a
// MockEffect. A test sets hostAnswer before it provokes a call and reads hostCalls afterwards.
// Both are reset only when a RecordingHost fixture is constructed, so a test without that fixture
// sees whatever earlier tests in the process left behind.
struct HostCall {
    AEffect* effect;
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    void* ptr;
    float opt;
};

// audioMasterCallback is a plain function pointer, so the record is global;
// RecordingHost resets it for each test.
inline std::vector<HostCall>& hostCalls() {
    // The enclosing function is inline, so all test files linked together share this one vector. A
    // reference to an element can go stale once another call is recorded, because push_back may
    // reallocate.
    static std::vector<HostCall> calls;
    return calls;
}
inline VstIntPtr& hostAnswer() {
    // One answer serves every opcode. The accessor returns a reference so that a test can assign
    // to it.
    static VstIntPtr answer = 0;
    return answer;
}
inline VstIntPtr recordingHost(AEffect* effect, VstInt32 opcode, VstInt32 index,
                               VstIntPtr value, void* ptr, float opt) {
    // Only the pointer value of ptr is kept, not what it points to. Reading through it later is
    // valid only while the caller's buffer still exists.
    hostCalls().push_back({effect, opcode, index, value, ptr, opt});
    return hostAnswer();
}

class RecordingHost : public ::testing::Test {
protected:
    // Resetting in the constructor rather than in SetUp means that effects held as members of a
    // derived fixture are built after the reset, so host calls made during their construction stay
    // recorded.
    RecordingHost() {
        hostCalls().clear();
        hostAnswer() = 0;
    }
};

// Only what the base requires; everything else keeps its default.
class PlainEffect : public AudioEffectX {
public:
    PlainEffect(audioMasterCallback host, VstInt32 programs, VstInt32 params)
        : AudioEffectX(host, programs, params) {}
    // The output buffers are left untouched.
    void processReplacing(float**, float**, VstInt32) override {}
};

class MockEffect : public AudioEffectX {
public:
    // Valid program indexes are 0 to 3 and valid parameter indexes 0 to 7; boundary tests depend
    // on both counts.
    static constexpr VstInt32 kPrograms = 4;
    static constexpr VstInt32 kParams = 8;

    explicit MockEffect(bool* destroyed = nullptr)
        : AudioEffectX(recordingHost, kPrograms, kParams), destroyed_(destroyed) {}
    ~MockEffect() override {
        // The flag outlives the mock, so a test can learn of a deletion without touching the dead
        // object. It is only ever set to true, so the caller must start it at false and keep it
        // alive longer than the effect.
        if (destroyed_) {
            *destroyed_ = true;
        }
    }

    // A mocked method does not fall through to the base. Without an expectation or action it does
    // nothing and returns zero or false.
    MOCK_METHOD(void, open, (), (override));
    MOCK_METHOD(void, close, (), (override));
    MOCK_METHOD(void, suspend, (), (override));
    MOCK_METHOD(void, resume, (), (override));
    MOCK_METHOD(void, setSampleRate, (float), (override));
    MOCK_METHOD(void, setBlockSize, (VstInt32), (override));
    MOCK_METHOD(void, processReplacing, (float**, float**, VstInt32), (override));
    MOCK_METHOD(void, processDoubleReplacing, (double**, double**, VstInt32), (override));
    MOCK_METHOD(void, setParameter, (VstInt32, float), (override));
    MOCK_METHOD(float, getParameter, (VstInt32), (override));
    MOCK_METHOD(VstInt32, getProgram, (), (override));
    MOCK_METHOD(void, setProgram, (VstInt32), (override));
    MOCK_METHOD(void, setProgramName, (char*), (override));
    // With no action set, the text buffer stays as the caller passed it, so a test that reads it
    // must fill it first.
    MOCK_METHOD(void, getProgramName, (char*), (override));
    MOCK_METHOD(void, getParameterLabel, (VstInt32, char*), (override));
    MOCK_METHOD(void, getParameterDisplay, (VstInt32, char*), (override));
    MOCK_METHOD(void, getParameterName, (VstInt32, char*), (override));
    MOCK_METHOD(VstInt32, getChunk, (void**, bool), (override));
    MOCK_METHOD(VstInt32, setChunk, (void*, VstInt32, bool), (override));
    MOCK_METHOD(VstInt32, processEvents, (VstEvents*), (override));
    MOCK_METHOD(bool, canParameterBeAutomated, (VstInt32), (override));
    MOCK_METHOD(bool, string2parameter, (VstInt32, char*), (override));
    MOCK_METHOD(bool, getParameterProperties, (VstInt32, VstParameterProperties*), (override));
    MOCK_METHOD(bool, getProgramNameIndexed, (VstInt32, VstInt32, char*), (override));
    MOCK_METHOD(bool, beginSetProgram, (), (override));
    MOCK_METHOD(bool, endSetProgram, (), (override));
    MOCK_METHOD(bool, getInputProperties, (VstInt32, VstPinProperties*), (override));
    MOCK_METHOD(bool, getOutputProperties, (VstInt32, VstPinProperties*), (override));
    MOCK_METHOD(bool, getEffectName, (char*), (override));
    MOCK_METHOD(bool, getVendorString, (char*), (override));
    MOCK_METHOD(bool, getProductString, (char*), (override));
    MOCK_METHOD(VstInt32, getVendorVersion, (), (override));
    MOCK_METHOD(VstInt32, canDo, (char*), (override));
    MOCK_METHOD(VstPlugCategory, getPlugCategory, (), (override));
    // Returns 0 until a test says otherwise, whereas PlainEffect keeps the base answer of 2400.
    MOCK_METHOD(VstInt32, getVstVersion, (), (override));
    MOCK_METHOD(VstInt32, getTailSize, (), (override));
    MOCK_METHOD(VstInt32, getNumMidiInputChannels, (), (override));
    MOCK_METHOD(VstInt32, getNumMidiOutputChannels, (), (override));
    MOCK_METHOD(VstInt32, startProcess, (), (override));
    MOCK_METHOD(VstInt32, stopProcess, (), (override));

private:
    bool* destroyed_;
};

// Test names for parameterised suites whose cases carry a `name`.
struct CaseName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        // GoogleTest accepts only letters, digits and underscores here, and names must be unique
        // within a suite.
        return info.param.name;
    }
};

// What a host does: everything through the descriptor's function pointers.
inline VstIntPtr hostDispatch(AEffect* effect, VstInt32 opcode, VstInt32 index = 0,
                              VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

}  // namespace vst_test
