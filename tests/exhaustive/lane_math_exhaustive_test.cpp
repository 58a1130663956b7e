// Every one of the 2^32 floats through the lane replicas of tan and tanh,
// four lanes and (where the processor has AVX2) eight and (AVX-512) sixteen,
// each against the C library's scalar functions, in the default mode and with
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

void tan4_slice(uint64_t start, Outcome* outcomes)
{
    check_slice<lanes::float4>(start, outcomes[0], Tan4{}, tanf);
}

// From |x| = 120 up the lanes are the library's own call, chosen by integer
// compares that no floating-point mode changes: one mode's sweep covers
// them, and they are most of the sweep's time.
void tan4_slice_below_library(uint64_t start, Outcome* outcomes)
{
    constexpr uint32_t library_from = 0x42f00000;  // 120
    if ((static_cast<uint32_t>(start) & 0x7fffffffu) >= library_from) return;
    tan4_slice(start, outcomes);
}

void tanh4_slice(uint64_t start, Outcome* outcomes)
{
    check_slice<lanes::float4>(start, outcomes[0], Tanh4{}, tanhf);
}

#if defined(LANES_EIGHT)
// Sixteen floats at `x` through sixteen lanes, out of line: no vector
// crosses the call.
__attribute__((target(LANES_SIXTEEN_TARGET), noinline)) void tanh16(const float* x, float* out)
{
    lanes::float16 v;
    std::memcpy(&v, x, sizeof v);
    const lanes::float16 t = lanes::tanh_lanes(v);
    std::memcpy(out, &t, sizeof t);
}

// Four lanes into outcomes[0], eight into outcomes[1] and, where the
// processor has AVX-512, sixteen into outcomes[2], against one library call
// a float.
__attribute__((target("avx2"))) void tanh_wide_slice(uint64_t start, Outcome* outcomes)
{
    static const bool sixteen = lanes::has_sixteen_lanes();
    for (uint64_t b = start; b < start + slice; b += 16) {
        float x[16];
        for (int k = 0; k < 16; ++k) {
            const uint32_t bits = static_cast<uint32_t>(b + static_cast<uint64_t>(k));
            std::memcpy(&x[k], &bits, sizeof bits);
        }
        float got[3][16];
        for (int k = 0; k < 16; k += 4) {
            const float4 four = lanes::tanh4(float4{x[k], x[k + 1], x[k + 2], x[k + 3]});
            std::memcpy(&got[0][k], &four, sizeof four);
        }
        for (int k = 0; k < 16; k += 8) {
            lanes::float8 v;
            std::memcpy(&v, &x[k], sizeof v);
            const lanes::float8 eight = lanes::tanh_lanes(v);
            std::memcpy(&got[1][k], &eight, sizeof eight);
        }
        if (sixteen) tanh16(x, got[2]);
        for (int k = 0; k < 16; ++k) {
            const float want = tanhf(x[k]);
            for (int w = 0; w < (sixteen ? 3 : 2); ++w)
                if (std::memcmp(&want, &got[w][k], sizeof want) != 0) {
                    const uint32_t bits = static_cast<uint32_t>(b + static_cast<uint64_t>(k));
                    Outcome& o = outcomes[w];
                    if (o.mismatches++ == 0 || bits < o.first) o.first = bits;
                }
        }
    }
}
#endif

// Slices of the bit patterns, taken by the threads in turn; `check` adds
// to up to three outcomes.
struct Outcomes {
    Outcome of[3];
};

Outcomes check_every_float(bool flush, void (*check)(uint64_t, Outcome*))
{
    constexpr uint64_t slices = (uint64_t{1} << 32) / slice;
    std::atomic<uint64_t> next{0};
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Outcomes> outcomes(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            const DenormalMode mode(flush);
            for (uint64_t s = next++; s < slices; s = next++) check(s * slice, outcomes[t].of);
        });
    for (std::thread& w : workers) w.join();
    Outcomes all;
    for (const Outcomes& thread_outcomes : outcomes)
        for (int w = 0; w < 3; ++w) {
            const Outcome& o = thread_outcomes.of[w];
            Outcome& a = all.of[w];
            if (o.mismatches > 0 && (a.mismatches == 0 || o.first < a.first)) a.first = o.first;
            a.mismatches += o.mismatches;
        }
    return all;
}

void expect_none(const Outcome& outcome, const char* what)
{
    float first;
    std::memcpy(&first, &outcome.first, sizeof first);
    EXPECT_EQ(outcome.mismatches, 0u) << what << ": first at bits 0x" << std::hex << outcome.first << " ("
                                      << first << ")";
}

class EveryFloat : public testing::TestWithParam<bool> {};

TEST_P(EveryFloat, Tan)
{
    const bool flush = GetParam();
    expect_none(check_every_float(flush, flush ? tan4_slice_below_library : tan4_slice).of[0], "four lanes");
}

// Four lanes, eight where the processor has AVX2 and sixteen where it has
// AVX-512, in one sweep.
TEST_P(EveryFloat, Tanh)
{
#if defined(LANES_EIGHT)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        const Outcomes outcomes = check_every_float(GetParam(), tanh_wide_slice);
        expect_none(outcomes.of[0], "four lanes");
        expect_none(outcomes.of[1], "eight lanes");
        if (lanes::has_sixteen_lanes())
            expect_none(outcomes.of[2], "sixteen lanes");
        else
            std::printf("no AVX-512 on this processor: four and eight lanes only\n");
        return;
    }
    std::printf("no AVX2 on this processor: four lanes only\n");
#endif
    expect_none(check_every_float(GetParam(), tanh4_slice).of[0], "four lanes");
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryFloat, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& mode) {
                             return mode.param ? std::string("Flushed") : std::string("Default");
                         });

}  // namespace
