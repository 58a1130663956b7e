// Every one of the 2^32 floats through the lane replicas of tan and tanh,
// four lanes and (where the processor has AVX2) eight, built for AVX2 and
// for AVX-512, and sixteen built for AVX-512, as the voice groups use them,
// each against the C library's
// scalar functions, in the default mode and with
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

// Each replica with the scalar function it follows.
struct Tan {
    static inline __attribute__((always_inline)) float4 four(float4 x) { return lanes::tan4(x); }
    static inline __attribute__((always_inline)) lanes::float8 eight(lanes::float8 x) { return lanes::tan8(x); }
    static inline __attribute__((always_inline)) lanes::float16 sixteen(lanes::float16 x) { return lanes::tan16(x); }
    static float scalar(float x) { return tanf(x); }
};
struct Tanh {
    static inline __attribute__((always_inline)) float4 four(float4 x) { return lanes::tanh4(x); }
    static inline __attribute__((always_inline)) lanes::float8 eight(lanes::float8 x) { return lanes::tanh_lanes(x); }
    static inline __attribute__((always_inline)) lanes::float16 sixteen(lanes::float16 x)
    {
        return lanes::tanh_lanes(x);
    }
    static float scalar(float x) { return tanhf(x); }
};

constexpr int per_step = 16;

#if defined(LANES_EIGHT)
// Sixteen floats at x through the eight-lane replica, built for AVX2 and
// for AVX-512 as the voice groups are; no vector crosses the call.
template <typename Op>
inline __attribute__((always_inline)) void by_eight(const float* x, float* out)
{
    for (int h = 0; h < per_step; h += 8) {
        lanes::float8 v;
        std::memcpy(&v, x + h, sizeof v);
        v = Op::eight(v);
        std::memcpy(out + h, &v, sizeof v);
    }
}

template <typename Op>
__attribute__((target("avx2"), noinline)) void by_eight_for_avx2(const float* x, float* out)
{
    by_eight<Op>(x, out);
}

template <typename Op>
__attribute__((target(LANES_SIXTEEN_TARGET), noinline)) void by_eight_for_avx512(const float* x, float* out)
{
    by_eight<Op>(x, out);
}

template <typename Op>
__attribute__((target(LANES_SIXTEEN_TARGET), noinline)) void by_sixteen_for_avx512(const float* x, float* out)
{
    static_assert(per_step == 16);
    lanes::float16 v;
    std::memcpy(&v, x, sizeof v);
    v = Op::sixteen(v);
    std::memcpy(out, &v, sizeof v);
}
#endif

// The lane forms this processor runs: four lanes; eight built for AVX2;
// eight and sixteen built for AVX-512.
int forms_here()
{
#if defined(LANES_EIGHT)
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2")) return 1;
    return lanes::has_sixteen_lanes() ? 4 : 2;
#else
    return 1;
#endif
}

// The floats of one slice, from bit pattern `start`, through the first
// `forms` lane forms into outcomes[form], against one scalar call a float.
template <typename Op>
void forms_slice(uint64_t start, Outcome* outcomes, int forms)
{
    for (uint64_t b = start; b < start + slice; b += per_step) {
        float x[per_step];
        for (int k = 0; k < per_step; ++k) {
            const uint32_t bits = static_cast<uint32_t>(b + static_cast<uint64_t>(k));
            std::memcpy(&x[k], &bits, sizeof bits);
        }
        float got[4][per_step];
        for (int k = 0; k < per_step; k += 4) {
            const float4 four = Op::four(float4{x[k], x[k + 1], x[k + 2], x[k + 3]});
            std::memcpy(&got[0][k], &four, sizeof four);
        }
#if defined(LANES_EIGHT)
        if (forms >= 2) by_eight_for_avx2<Op>(x, got[1]);
        if (forms >= 3) by_eight_for_avx512<Op>(x, got[2]);
        if (forms >= 4) by_sixteen_for_avx512<Op>(x, got[3]);
#endif
        for (int k = 0; k < per_step; ++k) {
            const float want = Op::scalar(x[k]);
            for (int w = 0; w < forms; ++w)
                if (std::memcmp(&want, &got[w][k], sizeof want) != 0) {
                    const uint32_t bits = static_cast<uint32_t>(b + static_cast<uint64_t>(k));
                    Outcome& o = outcomes[w];
                    if (o.mismatches++ == 0 || bits < o.first) o.first = bits;
                }
        }
    }
}

template <typename Op>
void every_form_slice(uint64_t start, Outcome* outcomes)
{
    static const int forms = forms_here();
    forms_slice<Op>(start, outcomes, forms);
}

// From |x| = 120 up the tangent's lanes are the library's own call, chosen
// by integer compares that no floating-point mode changes: one mode's sweep
// covers them, and they are most of the sweep's time. There the eight-lane
// tangent hands its vector to the four-lane one (a lane past pi/4), whose
// sweep covers it.
bool in_library_range(uint64_t start)
{
    constexpr uint32_t library_from = 0x42f00000;  // 120
    return (static_cast<uint32_t>(start) & 0x7fffffffu) >= library_from;
}

void tan_slice(uint64_t start, Outcome* outcomes)
{
    static const int forms = forms_here();
    forms_slice<Tan>(start, outcomes, in_library_range(start) ? 1 : forms);
}

void tan_slice_below_library(uint64_t start, Outcome* outcomes)
{
    if (!in_library_range(start)) tan_slice(start, outcomes);
}

// Slices of the bit patterns, taken by the threads in turn; `check` adds
// to up to four outcomes.
struct Outcomes {
    Outcome of[4];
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
        for (int w = 0; w < 4; ++w) {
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

void expect_none_in_any_form(const Outcomes& outcomes)
{
    static const char* const names[] = {"four lanes", "eight lanes built for AVX2", "eight lanes built for AVX-512",
                                        "sixteen lanes built for AVX-512"};
    const int forms = forms_here();
    for (int w = 0; w < forms; ++w) expect_none(outcomes.of[w], names[w]);
    if (forms < 4) std::printf("this processor runs %d of the 4 lane forms\n", forms);
}

TEST_P(EveryFloat, Tan)
{
    const bool flush = GetParam();
    expect_none_in_any_form(check_every_float(flush, flush ? tan_slice_below_library : tan_slice));
}

TEST_P(EveryFloat, Tanh)
{
    expect_none_in_any_form(check_every_float(GetParam(), every_form_slice<Tanh>));
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryFloat, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& mode) {
                             return mode.param ? std::string("Flushed") : std::string("Default");
                         });

}  // namespace
