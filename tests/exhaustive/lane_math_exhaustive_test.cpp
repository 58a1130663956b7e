// Every one of the 2^32 floats through the lane replicas of tan and tanh,
// four lanes and (where the processor has AVX2) eight, against
// the C library's scalar functions, in the default mode and with
// flush-to-zero and denormals-are-zero: the lanes are used only where they
// give the library's bits, and a change of one constant shows here. Minutes
// of work on every core; run by the reliability checks.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "float_mode.h"
#include "lane_math.h"

namespace {

using lanes::float4;

struct Outcome {
    uint64_t mismatches = 0;
    uint32_t first = 0;  // the smallest bit pattern that differs
};

constexpr uint64_t slice = 1u << 20;

// The floats of one slice, from bit pattern `start`, through the lanes of V
// and through the scalar function.
template <typename V, typename Lanes>
inline __attribute__((always_inline)) void check_slice(uint64_t start, Outcome& outcome, Lanes lanes_function,
                                                      float (*scalar)(float))
{
    constexpr int width = static_cast<int>(sizeof(V) / sizeof(float));
    for (uint64_t b = start; b < start + slice; b += width) {
        V x;
        for (int k = 0; k < width; ++k) {
            const uint32_t bits = static_cast<uint32_t>(b + static_cast<uint64_t>(k));
            std::memcpy(&x[k], &bits, sizeof bits);
        }
        const V got = lanes_function(x);
        for (int k = 0; k < width; ++k) {
            const float want = scalar(x[k]);
            if (std::memcmp(&want, &got[k], sizeof want) != 0) {
                const uint32_t bits = static_cast<uint32_t>(b + static_cast<uint64_t>(k));
                if (outcome.mismatches++ == 0 || bits < outcome.first) outcome.first = bits;
            }
        }
    }
}

struct Tan4 {
    __attribute__((always_inline)) lanes::float4 operator()(lanes::float4 x) const { return lanes::tan4(x); }
};
struct Tanh4 {
    __attribute__((always_inline)) lanes::float4 operator()(lanes::float4 x) const { return lanes::tanh4(x); }
};

void tan4_slice(uint64_t start, Outcome& outcome)
{
    check_slice<lanes::float4>(start, outcome, Tan4{}, tanf);
}

void tanh4_slice(uint64_t start, Outcome& outcome)
{
    check_slice<lanes::float4>(start, outcome, Tanh4{}, tanhf);
}

#if defined(LANES_EIGHT)
struct Tanh8 {
    __attribute__((always_inline)) lanes::float8 operator()(lanes::float8 x) const { return lanes::tanh_lanes(x); }
};

__attribute__((target("avx2"))) void tanh8_slice(uint64_t start, Outcome& outcome)
{
    check_slice<lanes::float8>(start, outcome, Tanh8{}, tanhf);
}
#endif

// Slices of the bit patterns, taken by the threads in turn.
Outcome check_every_float(bool flush, void (*check)(uint64_t, Outcome&))
{
    constexpr uint64_t slices = (uint64_t{1} << 32) / slice;
    std::atomic<uint64_t> next{0};
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Outcome> outcomes(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            const DenormalMode mode(flush);
            for (uint64_t s = next++; s < slices; s = next++) check(s * slice, outcomes[t]);
        });
    for (std::thread& w : workers) w.join();
    Outcome all;
    for (const Outcome& o : outcomes) {
        if (o.mismatches > 0 && (all.mismatches == 0 || o.first < all.first)) all.first = o.first;
        all.mismatches += o.mismatches;
    }
    return all;
}

void expect_none(const Outcome& outcome)
{
    float first;
    std::memcpy(&first, &outcome.first, sizeof first);
    EXPECT_EQ(outcome.mismatches, 0u) << "first at bits 0x" << std::hex << outcome.first << " (" << first << ")";
}

class EveryFloat : public testing::TestWithParam<bool> {};

TEST_P(EveryFloat, Tan)
{
    expect_none(check_every_float(GetParam(), tan4_slice));
}

TEST_P(EveryFloat, Tanh)
{
    expect_none(check_every_float(GetParam(), tanh4_slice));
}

TEST_P(EveryFloat, TanhInEightLanes)
{
#if defined(LANES_EIGHT)
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 on this processor";
    expect_none(check_every_float(GetParam(), tanh8_slice));
#else
    GTEST_SKIP() << "eight lanes are built by GCC for x86-64";
#endif
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryFloat, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& mode) {
                             return mode.param ? std::string("Flushed") : std::string("Default");
                         });

}  // namespace
