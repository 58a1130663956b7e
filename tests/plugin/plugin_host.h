#pragma once

// The host of whole-plug-in tests: records every request the plug-in makes
// to it, and answers the version handshake as the test sets it.

#include <vector>

#include "test_host.h"

class PluginHost : public TestHost {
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

    explicit PluginHost(const char* module) : TestHost(module, callback) {}

    // One channel message as a list of its own.
    void midi(unsigned char status, unsigned char data1, unsigned char data2)
    {
        VstEventList events;
        events.midi(status, data1, data2);
        send(events);
    }
};

inline VstIntPtr PluginHost::host_version = 2400;
