#pragma once

#include <cstddef>
#include <cstdlib>

#include "calloc_array.h"

// A set of per-channel sample buffers from the C allocator, freed with their
// owner. Reads as the float** that processing passes to a generator; a
// channel's buffer may be replaced (grown) through it.
class ChannelBuffers {
public:
    ChannelBuffers() = default;
    ~ChannelBuffers() { release(); }
    ChannelBuffers(const ChannelBuffers&) = delete;
    ChannelBuffers& operator=(const ChannelBuffers&) = delete;

    // `channels` zeroed buffers of `frames` samples; a null entry means out
    // of memory (callers check).
    void allocate(int channels, size_t frames)
    {
        release();
        count = channels;
        buffers.allocate(static_cast<size_t>(channels));
        if (!buffers) return;
        for (int c = 0; c < channels; ++c) buffers[c] = static_cast<float*>(std::calloc(frames, sizeof(float)));
    }

    // Each buffer holds `frames` samples, its first ones kept; a null entry
    // means out of memory (callers check).
    void grow(size_t frames)
    {
        for (int c = 0; c < count; ++c)
            buffers[c] = static_cast<float*>(std::realloc(buffers[c], frames * sizeof(float)));
    }

    int channels() const { return count; }
    operator float**() const { return buffers; }

private:
    void release()
    {
        if (buffers)
            for (int c = 0; c < count; ++c) std::free(buffers[c]);
        buffers.reset();
        count = 0;
    }

    calloc_array<float*> buffers;
    int count = 0;
};
