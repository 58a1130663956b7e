// Every one of the 2^32 floats through the four-lane tan and tanh, against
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

// Slices of the bit patterns, taken by the threads in turn.
template <typename Lanes, typename Scalar>
Outcome check_every_float(bool flush, Lanes lanes_function, Scalar scalar)
{
    constexpr uint64_t slice = 1u << 20;
    constexpr uint64_t slices = (uint64_t{1} << 32) / slice;
    std::atomic<uint64_t> next{0};
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Outcome> outcomes(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            const DenormalMode mode(flush);
            Outcome& outcome = outcomes[t];
            for (uint64_t s = next++; s < slices; s = next++) {
                for (uint64_t b = s * slice; b < (s + 1) * slice; b += 4) {
                    float4 x;
                    for (int k = 0; k < 4; ++k) {
                        const uint32_t bits = static_cast<uint32_t>(b + static_cast<uint64_t>(k));
                        std::memcpy(&x[k], &bits, sizeof bits);
                    }
                    const float4 got = lanes_function(x);
                    for (int k = 0; k < 4; ++k) {
                        const float want = scalar(x[k]);
                        if (std::memcmp(&want, &got[k], sizeof want) != 0) {
                            const uint32_t bits = static_cast<uint32_t>(b + static_cast<uint64_t>(k));
                            if (outcome.mismatches++ == 0 || bits < outcome.first) outcome.first = bits;
                        }
                    }
                }
            }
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
    expect_none(check_every_float(
        GetParam(), [](float4 x) { return lanes::tan4(x); }, [](float v) { return tanf(v); }));
}

TEST_P(EveryFloat, Tanh)
{
    expect_none(check_every_float(
        GetParam(), [](float4 x) { return lanes::tanh4(x); }, [](float v) { return tanhf(v); }));
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryFloat, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& mode) {
                             return mode.param ? std::string("Flushed") : std::string("Default");
                         });

}  // namespace
