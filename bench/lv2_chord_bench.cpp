// An eight-note chord through the polyphonic edition's LV2 bundle, loaded by
// lilv as a workstation loads it, side by side with the same chord through
// its VST module: the CPU time per frame of each, and the share of one core
// the LV2 instance takes at 48 kHz.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "lv2_test_host.h"
#include "test_host.h"

namespace {

constexpr int rate = 48000;
constexpr long frames_per_run = 10L * rate;

double thread_cpu_ns()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

void lv2_chord(benchmark::State& state, int block)
{
    Lv2TestHost lv2(POLY_LV2_BUNDLE_DIR, "urn:orvek:Morvandel_42qx_Poly", rate, block);
    TestHost vst(POLY_EDITION_PATH);
    if (!lv2.loaded() || !vst.effect) {
        state.SkipWithError("cannot load " POLY_LV2_BUNDLE_DIR " and " POLY_EDITION_PATH);
        return;
    }
#if defined(__SSE__)
    // Both formats' processing sets it on this thread; the host's own work
    // meets the same mode.
    _mm_setcsr(_mm_getcsr() | 0x8040u);
#endif
    // Eight voices in both (the VST parameter of a control has its port's
    // index).
    const int polyphony = lv2.port("polyphony");
    if (polyphony < 0 || !vst.type_in(polyphony, "8")) {
        state.SkipWithError("no \"polyphony\" of 8 voices");
        return;
    }
    lv2.set(static_cast<uint32_t>(polyphony), 8.0f);
    vst.resume(static_cast<float>(rate), block);
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    const std::vector<float*> no_inputs, outputs = {left.data(), right.data()};
    VstEventList chord;
    for (int k = 0; k < 8; ++k) {
        const unsigned char note = static_cast<unsigned char>(48 + 5 * k);
        chord.midi(0x90, note, 100);
        lv2.midi(0, {0x90, note, 100});
    }
    // The polyphony in effect first, every voice free.
    lv2.run(1, no_inputs, {left.data(), right.data()});
    vst.render(left, right, 1);
    vst.send(chord);
    // A second first, untimed: the onsets.
    for (long frame = 0; frame < rate; frame += block) {
        lv2.run(static_cast<uint32_t>(block), no_inputs, outputs);
        vst.render(left, right, block);
    }
    const long segment = std::max(1, 8192 / block) * static_cast<long>(block);
    double ns[2] = {0.0, 0.0};
    for (auto _ : state)
        for (long start = 0; start < frames_per_run; start += segment) {
            double begin = thread_cpu_ns();
            for (long frame = 0; frame < segment; frame += block)
                lv2.run(static_cast<uint32_t>(block), no_inputs, outputs);
            ns[0] += thread_cpu_ns() - begin;
            begin = thread_cpu_ns();
            for (long frame = 0; frame < segment; frame += block) vst.render(left, right, block);
            ns[1] += thread_cpu_ns() - begin;
            benchmark::DoNotOptimize(left.data());
        }
    const double frames = static_cast<double>((frames_per_run + segment - 1) / segment * segment) *
                          static_cast<double>(state.iterations());
    state.counters["lv2_ns_per_frame"] = ns[0] / frames;
    state.counters["vst_ns_per_frame"] = ns[1] / frames;
    state.counters["lv2_percent_of_a_core_at_48k"] = ns[0] / frames * rate * 1e-7;
}

const bool registered = [] {
    for (int block : {64, 256, 1024})
        benchmark::RegisterBenchmark(("lv2_chord/8/" + std::to_string(block)).c_str(), lv2_chord, block)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
