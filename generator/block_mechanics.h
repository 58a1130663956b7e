#pragma once

// How compute moves a block through its passes: the frames of a chunk, the
// two channels as the lanes of one vector, histories loaded into locals and
// stored back, the end-of-frame history advance, and results reused for as
// long as their inputs keep their bits, within a block and across blocks.

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace block {

// compute runs its chain in passes over up to this many frames at a time;
// the values handed from pass to pass live on the stack.
constexpr int chunk_frames = 64;

// Both channels' values of one frame, in the lanes of one vector: the two
// channels' identical arithmetic runs as one operation, lane by lane.
using stereo = float __attribute__((vector_size(8)));

// A history pair of the left and the right channel, as one stereo history.
// Its [0], this frame's, is written before it is read: it starts as [1].
template <size_t N>
inline void load(stereo (&h)[N], const float (&left)[N], const float (&right)[N])
{
    for (size_t k = 1; k < N; ++k) h[k] = stereo{left[k], right[k]};
    h[0] = h[1];
}

template <size_t N>
inline void store(const stereo (&h)[N], float (&left)[N], float (&right)[N])
{
    for (size_t k = 0; k < N; ++k) {
        left[k] = h[k][0];
        right[k] = h[k][1];
    }
}

// The end-of-frame history advance.
template <typename T>
inline void advance(T (&history)[2])
{
    history[1] = history[0];
}

template <typename T>
inline void advance(T (&history)[3])
{
    history[2] = history[1];
    history[1] = history[0];
}

// A history as it stands at the end of a pass: both frames hold its value.
template <typename T>
inline void settle(T (&history)[2], T value)
{
    history[0] = history[1] = value;
}

inline uint32_t bits_of(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// The last result of a pure function of N floats and the inputs it came
// from. Inputs with the same bits give the same result bits, so the result
// is reused instead of recomputed: once the smoothers, the pitch and the
// envelope have reached their fixed points most coefficients stop changing.
// Bits, not ==: 0 == -0 and NaN != NaN. Zeroed, it holds nothing.
template <typename Result, int N>
struct reused {
    uint32_t key[N];
    Result result;
    bool valid;

    template <typename Compute, typename... Inputs>
    const Result& get(Compute compute, Inputs... inputs)
    {
        if (!holds(inputs...)) keep(compute(inputs...), inputs...);
        return result;
    }

    // Whether `result` is the one for these inputs.
    template <typename... Inputs>
    bool holds(Inputs... inputs) const
    {
        static_assert(sizeof...(Inputs) == N);
        const uint32_t now[N] = {bits_of(inputs)...};
        return valid && std::equal(now, now + N, key);
    }

    // The result for these inputs, kept.
    template <typename... Inputs>
    void keep(const Result& computed, Inputs... inputs)
    {
        static_assert(sizeof...(Inputs) == N);
        const uint32_t now[N] = {bits_of(inputs)...};
        std::copy(now, now + N, key);
        result = computed;
        valid = true;
    }
};

// The results of a pure function for each frame of a chunk, computed only
// for the frames whose inputs differ from the frame before (the first frame
// compared with the cache, which carries the last result across blocks), all
// of them in one batch, so that a vector function can take four at a time.
template <typename Result, int N>
class per_frame {
public:
    // inputs(i, in) writes frame i's N inputs; compute(inputs, count, out)
    // fills out[0..count) for the rows inputs[0..count). Where every frame
    // has the same inputs (same_inputs), only the first is looked at.
    template <typename Inputs, typename Compute>
    void fill(reused<Result, N>& cache, int n, bool same_inputs, Inputs inputs, Compute compute)
    {
        if (n == 1) {
            // One frame: the cache's result, or the one row computed.
            float row[N];
            inputs(0, row);
            uint32_t now[N];
            for (int k = 0; k < N; ++k) now[k] = bits_of(row[k]);
            if (!cache.valid || !std::equal(now, now + N, cache.key)) {
                const float(*rows)[N] = &row;
                compute(rows, 1, &cache.result);
                std::copy(now, now + N, cache.key);
                cache.valid = true;
            }
            distinct_[0] = cache.result;
            index_[0] = 0;
            return;
        }
        distinct_[0] = cache.result;
        const uint32_t* last = cache.valid ? cache.key : nullptr;
        int count = 0;
        const int looked_at = same_inputs ? 1 : n;
        for (int i = 0; i < looked_at; ++i) {
            float row[N];
            inputs(i, row);
            uint32_t* const now = keys_[count];
            for (int k = 0; k < N; ++k) now[k] = bits_of(row[k]);
            if (last == nullptr || !std::equal(now, now + N, last)) {
                std::copy(row, row + N, inputs_[count]);
                last = now;
                ++count;
            }
            index_[i] = static_cast<uint8_t>(count);
        }
        if (same_inputs) std::fill(index_ + 1, index_ + n, index_[0]);
        if (count > 0) {
            compute(inputs_, count, distinct_ + 1);
            cache.result = distinct_[count];
            std::copy(last, last + N, cache.key);
            cache.valid = true;
        }
    }

    const Result& operator[](int frame) const { return distinct_[index_[frame]]; }

private:
    float inputs_[chunk_frames][N];
    uint32_t keys_[chunk_frames + 1][N];  // their bits; [count] is scratch
    Result distinct_[chunk_frames + 1];   // [0]: the cache's result
    uint8_t index_[chunk_frames];
};

}  // namespace block
