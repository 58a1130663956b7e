#pragma once

// The host of tests that call one instance from several threads. Its
// callback keeps no state but an atomic counter, so that any data race a
// sanitizer reports is the plug-in's.

#include <atomic>
#include <cmath>
#include <vector>

#include "test_host.h"

class ThreadedHost : public TestHost {
public:
    static std::atomic<long>& display_updates()
    {
        static std::atomic<long> count{0};
        return count;
    }

    static VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
    {
        if (opcode == audioMasterUpdateDisplay) display_updates().fetch_add(1, std::memory_order_relaxed);
        return answer(opcode);
    }

    explicit ThreadedHost(Entry entry_point) : TestHost(entry_point, callback) {}

    // audio thread: the block's events, then the block of left.size() frames.
    // Answers the number of samples that were not finite.
    int block(VstEventList& events, std::vector<float>& left, std::vector<float>& right)
    {
        send(events);
        render(left, right, static_cast<VstInt32>(left.size()));
        int non_finite = 0;
        for (const auto* channel : {&left, &right})
            for (float x : *channel) non_finite += std::isfinite(x) ? 0 : 1;
        return non_finite;
    }
};
